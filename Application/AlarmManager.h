#pragma once
// CAlarmManager: alarm snooze and dismiss times ("alarms.ini"). It is not built yet: it exists
// so that start-up and shutdown keep their order.

class CAlarmManager
{
public:
    CAlarmManager();
    ~CAlarmManager();
};
