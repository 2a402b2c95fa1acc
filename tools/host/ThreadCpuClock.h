#pragma once
// CPU time used by the calling thread, in seconds.
double threadCpuSeconds();
