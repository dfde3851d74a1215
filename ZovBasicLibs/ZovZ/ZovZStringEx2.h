// Copy-on-write growable text. The characters live in a reference-counted element shared through
// object containers; a copy of the string shares the element until one side writes. Reading the
// text keeps the element handed out alive in two snapshot slots, so a pointer from GetText stays
// valid while the string goes on changing (until two later reads have each seen a change).
#pragma once
#include "ZovZBuffer.h"
#include "ZovZObjContainer.h"
#include "ZovZTypes.h"

// Growth unit of every new element, in bytes. Nothing changes it.
extern INT32U g_zovzStringEx2GrowUnit;

class ZovZStringEx2Element : public ZovZObjContents {
public:
    ZovZStringEx2Element();
    ~ZovZStringEx2Element() override;

    // The first n characters of text (the whole text when n is negative): 0, or -1 without storage.
    INT16S SetText(const char* src, INT32S n);
    // Appends a text: 0, or -1 when the buffer cannot grow (the element then stays as it was).
    INT16S Append(const char* src);
    // Gives the buffer room for `bytes` (a multiple of the growth unit), keeping the text.
    INT16S Grow(INT64U bytes);

    ZovZBufferAligned<char, 128> text;  // characters and their NUL; size a multiple of growUnit
    INT32U length;
    INT32U growUnit;
};

class ZovZStringEx2 : public ZovZObjContents {
public:
    ZovZStringEx2();
    // Shares the other's text until one of them writes.
    ZovZStringEx2(const ZovZStringEx2& other);
    ZovZStringEx2& operator=(const ZovZStringEx2& other);
    ~ZovZStringEx2() override;

    // Replace or extend the text, copying the element first when it is shared. -1 when no storage
    // could be had; the text is then as it was.
    INT16S SetText(const char* src);
    INT16S Append(const char* src);
    // The current text, kept alive by the snapshot slots.
    const char* GetText();

    ZovZObjContainer current;
    ZovZObjContainer second;  // never filled
    ZovZObjContainer lastSnapshot;
    ZovZObjContainer earlierSnapshot;

private:
    static ZovZStringEx2Element* NewElement(const char* src, INT32U length, INT64U bytes);
};

// The trace ring: 65536 texts, allocated by the first trace, written in turn and wrapping at the end.
const INT32S kZovZTraceRingSize = 65536;
extern ZovZBuffer<ZovZStringEx2> g_zovzTraceRing;
extern ZovZSemaphoreX g_zovzTraceLock;
extern INT32S g_zovzTraceIndex;
