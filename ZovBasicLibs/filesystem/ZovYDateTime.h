// A date-time value of a file path object: the framework's date-time, invalid until it is set.
#pragma once
#include <windows.h>
#include "COleDateTime.h"

class ZovYDateTime {
public:
    // An invalid value.
    ZovYDateTime();
    ZovYDateTime(const ZovYDateTime& other) = default;
    ZovYDateTime& operator=(const ZovYDateTime& other) = default;
    virtual ~ZovYDateTime();

    // The value becomes t in local time; true when it is valid afterwards.
    bool SetFromFileTime(const FILETIME& t);

    COleDateTime value;
};
