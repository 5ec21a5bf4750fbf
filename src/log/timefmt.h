#pragma once

#include <chrono>
#include <string>

#include "log/localtime.h"

// The text forms of a moment that the logs use.
namespace logging {

// "15:04:05"
std::string clockText(const LocalTime& t);

// "2006/01/02 15:04:05"
std::string plainStamp(const LocalTime& t);

// "2006-01-02T15:04:05+01:00", or "...Z" when the offset is zero.
std::string rfc3339(const LocalTime& t);

// "2006-01-02 15:04:05.5 +0100 CET m=+12.000000001": the date, the time with
// up to nine fraction digits (trailing zeros and a bare point dropped), the
// zone offset, the zone abbreviation (the offset again when there is none)
// and `sinceStart` as signed seconds with nine fraction digits.
std::string tickText(const LocalTime& t, std::chrono::nanoseconds sinceStart);

}  // namespace logging
