// The framework's date-time value: a DATE (days since 30 December 1899, the fraction the time of
// day) and a status. A value is valid only when it came from a date and time that exist, between
// the years 100 and 9999, to the second.
#pragma once
#include <windows.h>
#include <oleauto.h>

class COleDateTime {
public:
    enum DateTimeStatus { error = -1, valid = 0, invalid = 1, null = 2 };

    // 30 December 1899, 0:00, valid.
    COleDateTime() : m_dt(0), m_status(valid) {}
    COleDateTime(int year, int month, int day, int hour, int minute, int second);
    explicit COleDateTime(const FILETIME& t) : m_dt(0), m_status(valid) { *this = t; }

    // t (a UTC file time) in local time. Invalid when it cannot be converted or does not convert
    // back to the same date and time to the second; the milliseconds are dropped.
    COleDateTime& operator=(const FILETIME& t);

    // 0 when the date and time exist and the value takes them; 1 when they are rejected, and the
    // value is then invalid with a DATE of 0.
    int SetDateTime(int year, int month, int day, int hour, int minute, int second);

    DateTimeStatus GetStatus() const { return m_status; }
    // The fields of a valid value; -1 for a value that is not valid.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;

    DATE m_dt;
    DateTimeStatus m_status;

private:
    // The value's system time; false when the value is not valid or cannot be converted.
    bool ToSystemTime(SYSTEMTIME& st) const;
    // Takes st to the second; valid when it converts to a DATE and back unchanged.
    void FromSystemTime(SYSTEMTIME st);
};
