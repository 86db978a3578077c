#pragma once

#include <algorithm>
#include <functional>

#include "base/TableauDeBuffer.h"

/// An array kept in descending order and consumed from its end, so that the smallest element leaves first and equal
/// ones leave in their order of arrival.
template <class T>
class CPriorityQueue : public CTTableau<T> {
public:
    using CTTableau<T>::CTTableau;

    /// Every call on one queue must give the same order.
    template <class Less = std::less<>>
    void xPush(const T& element, Less less = {}) {
        const T* pPlace =
            std::partition_point(this->begin(), this->end(), [&](const T& other) { return less(element, other); });
        this->xInsere(element, static_cast<int>(pPlace - this->begin()));
    }

    /// The smallest element; the queue must not be empty.
    const T& Top() const { return this->end()[-1]; }
    T Pop() {
        const T element = Top();
        this->SupprimeDernier(1);
        return element;
    }
};
