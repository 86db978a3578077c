#pragma once

#include <string>
#include <string_view>

#include "Operand.h"
#include "values/DateTimeBase.h"

// Dates, times, date-times and durations as values.

namespace vm {

/// The digit form.
std::string sCalendarText(stOperand stValue);
/// Reads a digit form, whole or only begun, without checking it against the calendar.
int nStoreCalendarText(std::string_view svText, uint16_t wType, void* pResult);

/// A date is at midnight, and a time is on the empty date.
CDateTimeBase clDateTimeOf(stOperand stValue);
/// Writes the parts that a date, a time or a date-time has.
void StoreDateTime(const CDateTimeBase& clValue, uint16_t wType, void* pResult);

/// Converts among the calendar types, and between them and numbers.
int nConvertCalendar(stOperand stSource, uint16_t wType, void* pResult);

}  // namespace vm
