#pragma once
// Every operator new of a test program that links quorl_counted_allocations
// is counted, on every thread, so a test can show that a piece of code
// allocates nothing (or exactly what it should).
long countedAllocations();
long long countedAllocationBytes();
