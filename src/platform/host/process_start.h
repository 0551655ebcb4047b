// What the process needs before the run can start, and the way out when it cannot have it.
#pragma once

// Sets memory aside for the end of a run: the first allocation that finds no memory gets this
// reserve back, so that the run can still write its report, close its files and give the
// terminal back; the allocation after that fails as usual (std::bad_alloc). False when not even
// the reserve can be had: too little memory to start.
bool TakeMemoryReserve();

// Writes "kavorin: " and `reason` as one line on standard error, for a start that cannot go on
// before there is a screen to report on.
void ReportStartFailure(const char* reason);
