// The search a saved search's lookups make, and the checks made on a search read from its file.
#pragma once

#include "search/lookup_parameter.h"
#include "search/search.h"

#include <QString>

namespace search {

inline const char* const kVerifyTitle = "Parameter Verification";

// True for a four-digit text (an MMDD expiry or an MMYY NJ A/R value).
bool isFourDigits(const QString& text);
// True for a plain decimal number ("1", "0.95", ".9", "-1.2", blanks around allowed).
bool isDecimalNumber(const QString& text);

// The warning for a search that must not run ("" when it may): an NJ A/R lookup outside NJ, or a
// value that goes into the SQL unquoted (expiry, MOD, NJ A/R) but is not of its form. The files are
// plain text, so what the editor checked is checked again here; the message names the field.
QString verifyLookups(const SqlParameters& lookups, const QString& state);

// The search the lookups make, in no order (search.h).
Search buildSearch(const SqlParameters& lookups);

} // namespace search
