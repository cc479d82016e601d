#include "platform/dao/page_memory.h"

#include <sqlite3.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace dao::detail {
namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;
// Address space only: the kernel gives memory as it is touched. Past its end the C heap serves.
constexpr std::size_t kReserve = std::size_t(1) << 30;
// One slot: a 4 KB page, SQLite's extra bytes for it (under 250) and the cache's own header.
constexpr std::size_t kSlot = 4096 + 256 + 64;

bool underMemoryChecker() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
    return true;
#endif
#endif
    return false;
}

class Region {
public:
    void reserve() {
        if (underMemoryChecker()) return;
        void* base = mmap(nullptr, kReserve + kHugePage, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (base == MAP_FAILED) return;
        const auto aligned = (reinterpret_cast<std::uintptr_t>(base) + kHugePage - 1) & ~(kHugePage - 1);
        begin_ = next_ = reinterpret_cast<char*>(aligned);
        end_ = begin_ + kReserve;
        // Without huge pages (or with them refused) the region still serves, in 4 KB pages.
        (void)madvise(begin_, kReserve, MADV_HUGEPAGE);
    }

    void* take(std::size_t bytes) {
        if (bytes <= kSlot && begin_) {
            std::lock_guard<std::mutex> hold(lock_);
            if (freed_) {
                void* p = freed_;
                freed_ = *static_cast<void**>(p);
                return p;
            }
            if (std::size_t(end_ - next_) >= kSlot) {
                void* p = next_;
                next_ += kSlot;
                return p;
            }
        }
        return std::malloc(bytes);
    }

    std::int64_t bytesTaken() {
        std::lock_guard<std::mutex> hold(lock_);
        return next_ - begin_;
    }

    void give(void* p) {
        const auto at = reinterpret_cast<std::uintptr_t>(p);
        if (at < reinterpret_cast<std::uintptr_t>(begin_) || at >= reinterpret_cast<std::uintptr_t>(end_))
            return std::free(p);
        std::lock_guard<std::mutex> hold(lock_);
        *static_cast<void**>(p) = freed_;
        freed_ = p;
    }

private:
    std::mutex lock_;
    char* begin_ = nullptr;
    char* end_ = nullptr;
    char* next_ = nullptr;
    void* freed_ = nullptr; // linked through each free slot's first word
};

Region region;

// SQLite uses each connection's cache from one thread at a time: only the count of pages held by
// all of them is shared.

std::atomic<std::int64_t> held{0};
std::atomic<std::int64_t> mostHeld{0};
std::atomic<std::int64_t> budgetBytes{0};

void countTaken() {
    const std::int64_t now = held.fetch_add(1, std::memory_order_relaxed) + 1;
    std::int64_t most = mostHeld.load(std::memory_order_relaxed);
    while (now > most && !mostHeld.compare_exchange_weak(most, now, std::memory_order_relaxed)) {
    }
}

struct Page {
    sqlite3_pcache_page handle; // what SQLite is given: the buffer and its extra bytes
    unsigned key = 0;
    bool pinned = true;
    Page* chain = nullptr;                 // the next page in the same hash bucket
    Page *prev = nullptr, *next = nullptr; // in the cache's list of unpinned pages, oldest first
};

class Cache {
public:
    Cache(int pageSize, int extraSize, bool purgeable)
        : pageSize_(std::size_t(pageSize)), extraSize_((std::size_t(extraSize) + 7) & ~std::size_t(7)),
          purgeable_(purgeable), buckets_(64, nullptr) {
        floor_ = std::max<std::int64_t>(1, kFloorBytes / slotBytes_);
        unused_.prev = unused_.next = &unused_;
    }

    ~Cache() {
        for (Page*& head : buckets_)
            while (Page* p = head) {
                head = p->chain;
                release(p);
            }
    }

    void setMaximum(int pages) {
        maximum_ = unsigned(std::max(pages, 0));
        trimTo(maximum_);
    }

    int count() const { return int(count_); }

    sqlite3_pcache_page* fetch(unsigned key, int createFlag) {
        if (Page* p = find(key)) {
            if (!p->pinned) unlink(p);
            return &p->handle;
        }
        if (createFlag == 0) return nullptr;
        const unsigned pinned = count_ - unpinned_;
        const bool overBudget = purgeable_ && std::int64_t(count_) >= floor_ && budgetBytesHeld() >= 0;
        // Asked only if it is convenient: too much is in use, so SQLite may first write out
        // changed pages, which frees them to be reused.
        if (createFlag == 1 && purgeable_ &&
            (pinned >= maximum_ - maximum_ / 10 || (overBudget && unpinned_ < pinned)))
            return nullptr;
        Page* p = nullptr;
        if (purgeable_ && unpinned_ > 0 && (count_ + 1 >= maximum_ || overBudget)) {
            p = unused_.next; // the least recently used
            forget(p);
        } else {
            p = make();
            if (!p) return nullptr;
        }
        p->key = key;
        p->pinned = true;
        std::memset(p->handle.pExtra, 0, sizeof(void*)); // SQLite's mark of a page it has not set up
        Page*& head = buckets_[key & (buckets_.size() - 1)];
        p->chain = head;
        head = p;
        if (count_ > buckets_.size()) rehash(buckets_.size() * 2);
        return &p->handle;
    }

    void unpin(sqlite3_pcache_page* handle, bool discard) {
        Page* p = pageOf(handle);
        if (discard || !purgeable_ || count_ > maximum_) {
            forget(p);
            release(p);
            return;
        }
        p->pinned = false;
        p->prev = unused_.prev;
        p->next = &unused_;
        unused_.prev->next = p;
        unused_.prev = p;
        ++unpinned_;
        // Pages beyond the budget (those a write had to keep until it was done) go from the cold end.
        while (std::int64_t(count_) > floor_ && unpinned_ > 0 && budgetBytesHeld() > 0) {
            Page* oldest = unused_.next;
            forget(oldest);
            release(oldest);
        }
    }

    void rekey(sqlite3_pcache_page* handle, unsigned from, unsigned to) {
        Page* p = pageOf(handle);
        if (Page* other = find(to)) { // never pinned, SQLite says
            forget(other);
            release(other);
        }
        (void)from;
        unhash(p); // pinned or not, it stays so
        p->key = to;
        Page*& head = buckets_[to & (buckets_.size() - 1)];
        p->chain = head;
        head = p;
    }

    void truncate(unsigned limit) {
        for (Page*& head : buckets_) {
            for (Page** at = &head; *at;) {
                Page* p = *at;
                if (p->key < limit) {
                    at = &p->chain;
                    continue;
                }
                *at = p->chain;
                if (!p->pinned) unlink(p);
                release(p);
            }
        }
    }

    void shrink() { trimTo(0); }

private:
    // The bytes of pages held by all connections beyond the budget (negative: within it).
    std::int64_t budgetBytesHeld() const {
        return held.load(std::memory_order_relaxed) * slotBytes_ -
               budgetBytes.load(std::memory_order_relaxed);
    }

    // The handle is the page's first member.
    static Page* pageOf(sqlite3_pcache_page* handle) { return reinterpret_cast<Page*>(handle); }

    // A slot holds the buffer, then SQLite's extra bytes, then the page's header.
    Page* make() {
        char* slot = static_cast<char*>(region.take(std::size_t(slotBytes_)));
        if (!slot) return nullptr;
        Page* p = new (slot + pageSize_ + extraSize_) Page;
        p->handle.pBuf = slot;
        p->handle.pExtra = slot + pageSize_;
        ++count_;
        countTaken();
        return p;
    }

    // Gives back a page already out of the hash and out of the list of unpinned pages.
    void release(Page* p) {
        void* slot = p->handle.pBuf;
        p->~Page();
        region.give(slot);
        --count_;
        held.fetch_sub(1, std::memory_order_relaxed);
    }

    Page* find(unsigned key) const {
        for (Page* p = buckets_[key & (buckets_.size() - 1)]; p; p = p->chain)
            if (p->key == key) return p;
        return nullptr;
    }

    void unhash(Page* p) {
        for (Page** at = &buckets_[p->key & (buckets_.size() - 1)]; *at; at = &(*at)->chain)
            if (*at == p) {
                *at = p->chain;
                return;
            }
    }

    // Takes an unpinned page out of the list of unpinned pages: it is pinned, or about to go.
    void unlink(Page* p) {
        p->prev->next = p->next;
        p->next->prev = p->prev;
        p->prev = p->next = nullptr;
        p->pinned = true;
        --unpinned_;
    }

    // Takes the page out of the hash and out of the list: it can be reused or released.
    void forget(Page* p) {
        unhash(p);
        if (!p->pinned) unlink(p);
    }

    void trimTo(unsigned pages) {
        while (count_ > pages && unpinned_ > 0) {
            Page* p = unused_.next;
            forget(p);
            release(p);
        }
    }

    void rehash(std::size_t size) {
        std::vector<Page*> grown(size, nullptr);
        for (Page* head : buckets_)
            while (Page* p = head) {
                head = p->chain;
                Page*& to = grown[p->key & (size - 1)];
                p->chain = to;
                to = p;
            }
        buckets_.swap(grown);
    }

    const std::size_t pageSize_, extraSize_;
    const std::int64_t slotBytes_ = std::int64_t(pageSize_ + extraSize_ + sizeof(Page));
    const bool purgeable_;
    std::int64_t floor_ = 0; // in pages
    unsigned maximum_ = 0;   // PRAGMA cache_size, in pages
    unsigned count_ = 0, unpinned_ = 0;
    std::vector<Page*> buckets_;
    Page unused_; // the list's anchor: next is the least recently used page, prev the most
};

Cache* cacheOf(sqlite3_pcache* c) {
    return reinterpret_cast<Cache*>(c);
}

int start(void*) {
    return SQLITE_OK;
}
void stop(void*) {}
sqlite3_pcache* create(int pageSize, int extraSize, int purgeable) {
    return reinterpret_cast<sqlite3_pcache*>(new (std::nothrow) Cache(pageSize, extraSize, purgeable != 0));
}
void setMaximum(sqlite3_pcache* c, int pages) {
    cacheOf(c)->setMaximum(pages);
}
int count(sqlite3_pcache* c) {
    return cacheOf(c)->count();
}
sqlite3_pcache_page* fetch(sqlite3_pcache* c, unsigned key, int createFlag) {
    return cacheOf(c)->fetch(key, createFlag);
}
void unpin(sqlite3_pcache* c, sqlite3_pcache_page* p, int discard) {
    cacheOf(c)->unpin(p, discard != 0);
}
void rekey(sqlite3_pcache* c, sqlite3_pcache_page* p, unsigned from, unsigned to) {
    cacheOf(c)->rekey(p, from, to);
}
void truncate(sqlite3_pcache* c, unsigned limit) {
    cacheOf(c)->truncate(limit);
}
void destroy(sqlite3_pcache* c) {
    delete cacheOf(c);
}
void shrink(sqlite3_pcache* c) {
    cacheOf(c)->shrink();
}

} // namespace

void setPageBudget(std::int64_t bytes) {
    budgetBytes.store(bytes, std::memory_order_relaxed);
}

bool usePageMemory(std::int64_t budget) {
    static const sqlite3_pcache_methods2 methods{1,     nullptr, start, stop,     create,  setMaximum, count,
                                                 fetch, unpin,   rekey, truncate, destroy, shrink};
    setPageBudget(budget);
    if (sqlite3_config(SQLITE_CONFIG_PCACHE2, &methods) != SQLITE_OK) return false;
    region.reserve();
    return true;
}

std::int64_t pagesHeld() {
    return held.load(std::memory_order_relaxed);
}

std::int64_t mostPagesHeld() {
    return mostHeld.load(std::memory_order_relaxed);
}

void resetMostPagesHeld() {
    mostHeld.store(pagesHeld(), std::memory_order_relaxed);
}

std::int64_t regionBytesTaken() {
    return region.bytesTaken();
}

} // namespace dao::detail
