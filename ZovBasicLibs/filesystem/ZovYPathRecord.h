// The encoded record text of absolute folders and file paths: a sequence of self-delimiting
// records, each a type byte ('0' a path in internal form, '1' an identifier list in hexadecimal), a
// three-digit payload length (a base-36 digit for the bits above 8, then two hexadecimal digits)
// and the payload. The text is stored by callers and comes back from outside, so the reader checks
// every byte it reads against the text's end and refuses what is truncated or malformed.
#pragma once
#include <cstddef>
#include "ZovZString.h"
#include "ZovZTypes.h"

const char kZovYRecordPath = '0';
const char kZovYRecordIDList = '1';
// The longest payload three length digits can frame: "ZFF".
const int kZovYRecordMaxPayload = 9215;

// '0'-'9' for 0-9, 'A'-'Z' for 10-35; the empty text for any other value.
ZovZString ZovYRecordLengthDigit(int value);
// The record of payload (tagged with its code page): type, the three length digits, the payload.
// The empty text when the payload is empty or longer than kZovYRecordMaxPayload bytes.
ZovZString ZovYEncodeRecord(char type, const ZovZString& payload);
// The value of one length digit: '0'-'9' 0-9, 'A'-'Z' and 'a'-'z' 10-35, anything else 255.
INT8U ZovYRecordDigitValue(char c);

// Appends to text the record of payload after putting the payload into text's code page, so that
// the length framed is the length written. 0; -1 (text unchanged) when the payload cannot be
// converted, is empty or is too long to frame.
INT16S ZovYAppendRecord(ZovZString& text, char type, const ZovZString& payload);

// One record of an encoded text: its type and where its payload lies in the text.
struct ZovYRecordView {
    char type;
    const char* payload;
    int length;
};

// Reads the record that starts at text + *pos (textLength the length of the whole text, *pos below
// it) and moves *pos past it. 0; -1 for a type other than '0' and '1', or for a record whose length
// digits or payload run past the end of the text (nothing is read beyond text + textLength).
INT16S ZovYReadRecord(const char* text, size_t textLength, size_t* pos, ZovYRecordView* record);
