#pragma once
// Every heap allocation of the program (operator new), counted by bench/AllocationCount.cpp,
// to see whether steady play allocates a frame. Link that file into a benchmark to use it.
namespace bench {
unsigned long long allocations();
}
