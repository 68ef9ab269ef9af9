#include "MemoryReturn_p.h"

#include <malloc.h>

#include <cstddef>

void ReturnFreeMemory()
{
    constexpr std::size_t MuchFreeMemory = std::size_t{16} << 20;
    if (mallinfo2().fordblks >= MuchFreeMemory)
        malloc_trim(0);
}
