#pragma once

#include "base/XError.h"

/// The error that an action throws; an empty one when it throws none.
template <class Action>
CXError clThrownBy(Action action) {
    try {
        action();
    } catch (const CXError& clError) {
        return clError;
    }
    return {};
}

/// The user error code of the error that an action throws; 0 when it throws none.
template <class Action>
uint32_t nCodeThrownBy(Action action) {
    return clThrownBy(action).nGetUserErrorCode();
}

/// The identifier of the first message of that error; 0 when there is none.
template <class Action>
uint32_t nMessageThrownBy(Action action) {
    return clThrownBy(action).nGetErrorId(0);
}
