/*
 * Reads the system clock once, then joins the local hour, minute and second to the milliseconds.
 */
#include "i_time_of_day.h"

#include <chrono>
#include <cstdint>
#include <ctime>

double I_TimeOfDay() {
	const auto now = std::chrono::system_clock::now();
	const std::time_t whole = std::chrono::system_clock::to_time_t(now);
	std::tm local{};
	localtime_r(&whole, &local);
	const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
	                    now.time_since_epoch()).count() % 1000;
	// 01:02:03.250 gives 3723 * 1000 + 250 = 3723250, returned as 3723.25.
	const int64_t msOfDay =
	    ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000LL + ms;
	return static_cast<double>(msOfDay) / 1000.0;
}
