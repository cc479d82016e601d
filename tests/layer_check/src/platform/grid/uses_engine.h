#include "platform/dao/engine/result_order.h"
