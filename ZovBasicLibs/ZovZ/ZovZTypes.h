// Fixed-size integer names of the core library.
#pragma once
#include <cstdint>

typedef int8_t INT8S;
typedef uint8_t INT8U;
typedef int16_t INT16S;
typedef uint16_t INT16U;
typedef int32_t INT32S;
typedef uint32_t INT32U;
typedef int64_t INT64S;
typedef uint64_t INT64U;

// Global objects of the libraries are built in a fixed order before those of the program:
// the core library first, then the file-system library, then the imaging library.
#define ZOVZ_INIT_ORDER_CORE __attribute__((init_priority(200)))
#define ZOVZ_INIT_ORDER_FILESYSTEM __attribute__((init_priority(300)))
#define ZOVZ_INIT_ORDER_IMAGING __attribute__((init_priority(500)))
