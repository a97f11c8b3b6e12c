#pragma once
// Capability bits of a calendar source type. Each type has one set for events and one for
// tasks; a calendar's bits are its type's with SUPPORT_WRITE cleared while it is read-only.
// Bits named NO_ withdraw a field or feature, the others grant one. Bit 0x10 is unused.

enum eSupportFlags
{
    SUPPORT_READ = 0x1,                      // can be added as a calendar
    SUPPORT_WRITE = 0x2,                     // items can be written and removed
    SUPPORT_IMPORT = 0x4,                    // imports files
    SUPPORT_EXPORT = 0x8,                    // exports files
    SUPPORT_EVENTS = 0x20,                   // holds events
    SUPPORT_TASKS = 0x40,                    // holds tasks
    SUPPORT_EXPORT_RANGE = 0x80,             // an export first asks for a day range
    SUPPORT_NO_RECURRENCE = 0x100,
    SUPPORT_NO_CUSTOM_SOUND = 0x200,         // alarms cannot carry their own sound file
    SUPPORT_FIVE_ALARMS = 0x400,             // up to five alarms per item instead of one
    SUPPORT_NO_ALARMS = 0x800,
    SUPPORT_NO_CATEGORIES = 0x1000,
    SUPPORT_SUBTASKS = 0x2000,
    SUPPORT_NO_LOCATION = 0x4000,
    SUPPORT_NO_URL = 0x8000,
    SUPPORT_NO_START = 0x10000,
    SUPPORT_NO_BUSY = 0x20000,
    SUPPORT_NO_DESCRIPTION = 0x40000,
    SUPPORT_NO_EXCEPTIONS = 0x80000,         // occurrences cannot be handled apart from their series
    SUPPORT_NO_PRIORITY = 0x100000,
    SUPPORT_NO_SHOW_IN_CALENDAR = 0x200000,
    SUPPORT_NO_CLASS = 0x400000,
    SUPPORT_NO_PROGRESS = 0x800000,          // no percent complete
    SUPPORT_TIMEZONE = 0x1000000,            // the calendar has a time-zone setting
    SUPPORT_DATES_ONLY = 0x2000000,          // due dates carry no time
    SUPPORT_AUTHORIZE = 0x4000000,           // the user must authorise the calendar
    SUPPORT_ATTACHMENTS = 0x8000000,
    SUPPORT_DEPRECATED = 0x20000000,         // the wizard marks the type as deprecated
};
