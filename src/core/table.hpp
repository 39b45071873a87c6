// Bounds-aware fixed table with an arbitrary first index, used by every state table.
// Callers that take an index from content test it with contains() and ignore bad ones.
#pragma once

#include <cassert>

template <typename T, int FIRST, int LAST>
struct Table {
    static_assert(LAST >= FIRST);
    static constexpr int first = FIRST;
    static constexpr int last = LAST;
    static constexpr int size = LAST - FIRST + 1;

    T cells[size]{};

    static constexpr bool contains(long long i) { return i >= FIRST && i <= LAST; }

    // Asserts in debug builds. In a release build an index outside the table reaches a zeroed
    // scratch element instead of memory beyond the table.
    T& operator[](long long i)
    {
        assert(contains(i));
        if (!contains(i)) return outside();
        return cells[i - FIRST];
    }
    const T& operator[](long long i) const
    {
        assert(contains(i));
        if (!contains(i)) return outside();
        return cells[i - FIRST];
    }

    T* begin() { return cells; }
    T* end() { return cells + size; }
    const T* begin() const { return cells; }
    const T* end() const { return cells + size; }

  private:
    static T& outside()
    {
        static T scratch{};
        scratch = T{};
        return scratch;
    }
};
