// The 64-bit key under which cached objects are filed, built incrementally from a stream of
// 16-bit values in two independent halves: the low half mixes in each value as it is, the high
// half the value after a fixed byte permutation. A lookup key only: it proves nothing.
#pragma once
#include "ZovZTypes.h"

class ZovZCacheManKey32 {
public:
    ZovZCacheManKey32() : state(0) {}
    virtual ~ZovZCacheManKey32() {}
    ZovZCacheManKey32(const ZovZCacheManKey32&) = default;
    ZovZCacheManKey32& operator=(const ZovZCacheManKey32&) = default;

    void Add(INT16U v);

    INT32U state;  // 0 for a key to which nothing was added
};

class ZovZCacheManKey {
public:
    ZovZCacheManKey() {}
    virtual ~ZovZCacheManKey() {}
    ZovZCacheManKey(const ZovZCacheManKey&) = default;
    ZovZCacheManKey& operator=(const ZovZCacheManKey&) = default;

    // Each char as a signed byte widened to 16 bits (0x80 to 0xFF give 0xFF80 to 0xFFFF).
    void AddString(const char* text);
    // Each byte as 0 to 0xFF; nothing when n <= 0.
    void AddBytes(const INT8U* bytes, INT32S n);
    // The low 16 bits, then the high 16 bits.
    void AddU32(INT32U x);

    // The high half in the upper 32 bits; 0 means no key.
    INT64U GetValue() const { return (INT64U(keyHigh.state) << 32) | keyLow.state; }
    bool operator==(const ZovZCacheManKey& o) const {
        return keyLow.state == o.keyLow.state && keyHigh.state == o.keyHigh.state;
    }
    bool operator!=(const ZovZCacheManKey& o) const { return !(*this == o); }

    // The byte permutation of the high half, applied to both bytes of a value.
    static INT16U Permute(INT16U v);

    ZovZCacheManKey32 keyLow;
    ZovZCacheManKey32 keyHigh;

private:
    void AddValue(INT16U v) {
        keyLow.Add(v);
        keyHigh.Add(Permute(v));
    }
};
