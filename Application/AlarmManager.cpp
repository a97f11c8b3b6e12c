/*
 * Leaves one debug line in the log when constructed, nothing more.
 */
#include "AlarmManager.h"

#include "Log.h"

CAlarmManager::CAlarmManager()
{
    CLog::Debug("CAlarmManager: alarms are not built yet");
}

CAlarmManager::~CAlarmManager()
{
}
