#include "COleDateTime.h"

namespace {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool SameToTheSecond(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
           a.wMinute == b.wMinute && a.wSecond == b.wSecond;
}

}  // namespace

COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second) : m_dt(0), m_status(valid) {
    SetDateTime(year, month, day, hour, minute, second);
}

void COleDateTime::FromSystemTime(SYSTEMTIME st) {
    st.wMilliseconds = 0;
    st.wDayOfWeek = 0;
    DATE dt = 0;
    SYSTEMTIME back;
    if (st.wYear >= 100 && st.wYear <= 9999 && ::SystemTimeToVariantTime(&st, &dt) &&
        ::VariantTimeToSystemTime(dt, &back) && SameToTheSecond(st, back)) {
        m_dt = dt;
        m_status = valid;
    } else {
        m_dt = 0;
        m_status = invalid;
    }
}

int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second) {
    // Checked here: the system's conversion reads years below 100 as two-digit years.
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
        m_dt = 0;
        m_status = invalid;
        return 1;
    }
    SYSTEMTIME st = {};
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    st.wHour = static_cast<WORD>(hour);
    st.wMinute = static_cast<WORD>(minute);
    st.wSecond = static_cast<WORD>(second);
    FromSystemTime(st);
    return m_status == valid ? 0 : 1;
}

COleDateTime& COleDateTime::operator=(const FILETIME& t) {
    FILETIME local;
    SYSTEMTIME st;
    if (::FileTimeToLocalFileTime(&t, &local) && ::FileTimeToSystemTime(&local, &st)) {
        FromSystemTime(st);
    } else {
        m_dt = 0;
        m_status = invalid;
    }
    return *this;
}

bool COleDateTime::ToSystemTime(SYSTEMTIME& st) const {
    return m_status == valid && ::VariantTimeToSystemTime(m_dt, &st);
}

int COleDateTime::GetYear() const {
    SYSTEMTIME st;
    return ToSystemTime(st) ? st.wYear : -1;
}

int COleDateTime::GetMonth() const {
    SYSTEMTIME st;
    return ToSystemTime(st) ? st.wMonth : -1;
}

int COleDateTime::GetDay() const {
    SYSTEMTIME st;
    return ToSystemTime(st) ? st.wDay : -1;
}

int COleDateTime::GetHour() const {
    SYSTEMTIME st;
    return ToSystemTime(st) ? st.wHour : -1;
}

int COleDateTime::GetMinute() const {
    SYSTEMTIME st;
    return ToSystemTime(st) ? st.wMinute : -1;
}

int COleDateTime::GetSecond() const {
    SYSTEMTIME st;
    return ToSystemTime(st) ? st.wSecond : -1;
}
