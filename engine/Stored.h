#pragma once
// Engine arithmetic is double between rounding points and every stored value
// is a float; stored(v) is that rounding, kept in double. The equations of the
// units are written once, as templates on the arithmetic type, so that the
// vector kernels use them with their lane types (which provide their own
// stored()) and the plain units with double.

// Always inlined: a kernel compiled for AVX2 must not leave an out-of-line
// copy that the linker could hand to code meant for any x86 processor.
[[gnu::always_inline]] inline double stored(double v) {
    return static_cast<float>(v);
}
