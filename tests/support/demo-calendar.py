#!/usr/bin/python3
# Writes a small calendar for looking at the windows: about 30 events and 10 tasks (three levels
# of sub-tasks, one of them done) around the given month, in the local zone as floating times.
# Usage: demo-calendar.py OUT.ics [YYYY-MM]
import datetime
import sys

out = sys.argv[1]
today = datetime.date.today()
if len(sys.argv) > 2:
    year, month = (int(x) for x in sys.argv[2].split("-"))
else:
    year, month = today.year, today.month
first = datetime.date(year, month, 1)

lines = ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Toskavelin//demo//EN"]
stamp = "20260101T000000Z"
titles = ["Team stand-up", "Dentist", "Lunch with Aino", "Budget review", "Yoga", "Piano lesson",
          "Project kick-off", "Call with the bank", "Book club", "Sauna evening", "Code review",
          "Parents' evening", "Running group", "Design workshop", "Train to Tampere"]
categories = ["Business", "Personal", "Meeting", "Travel", "Important", ""]
n = 0
for day in range(0, 31, 1):
    date = first + datetime.timedelta(days=day)
    if date.month != month:
        break
    if day % 3 == 2:
        continue
    count = 1 + (day % 4 == 0)
    for k in range(count):
        n += 1
        hour = 8 + (day * 3 + k * 4) % 10
        start = datetime.datetime(date.year, date.month, date.day, hour, 30 if k else 0)
        end = start + datetime.timedelta(minutes=60 + 30 * (n % 3))
        lines += ["BEGIN:VEVENT", "UID:demo-event-%d" % n, "DTSTAMP:" + stamp,
                  "DTSTART:" + start.strftime("%Y%m%dT%H%M%S"), "DTEND:" + end.strftime("%Y%m%dT%H%M%S"),
                  "SUMMARY:" + titles[n % len(titles)]]
        if categories[n % len(categories)]:
            lines.append("CATEGORIES:" + categories[n % len(categories)])
        if n % 5 == 0:
            lines.append("LOCATION:Room %d" % (100 + n))
        lines.append("END:VEVENT")
# A holiday on two days.
hol = first + datetime.timedelta(days=20)
lines += ["BEGIN:VEVENT", "UID:demo-holiday", "DTSTAMP:" + stamp, "DTSTART;VALUE=DATE:" + hol.strftime("%Y%m%d"),
          "DTEND;VALUE=DATE:" + (hol + datetime.timedelta(days=2)).strftime("%Y%m%d"), "SUMMARY:Cottage weekend",
          "CATEGORIES:Holiday", "END:VEVENT"]

tasks = [("demo-task-1", "Plan the spring trip", None, 0, 3),
         ("demo-task-2", "Book the ferry", "demo-task-1", 0, 5),
         ("demo-task-3", "Compare cabin prices", "demo-task-2", 40, 8),
         ("demo-task-4", "Ask about pets", "demo-task-2", 0, 9),
         ("demo-task-5", "Pack the camera", "demo-task-1", 100, 10),
         ("demo-task-6", "File the tax return", None, 70, 1),
         ("demo-task-7", "Renew passport", None, 0, 2),
         ("demo-task-8", "Fix the bike", None, 20, 14),
         ("demo-task-9", "Order new tyres", "demo-task-8", 0, 15),
         ("demo-task-10", "Write the newsletter", None, 0, 18)]
task_categories = {"demo-task-1": "Travel", "demo-task-2": "Travel", "demo-task-6": "Important",
                   "demo-task-8": "Personal", "demo-task-10": "Business"}
for uid, summary, parent, percent, due in tasks:
    date = first + datetime.timedelta(days=due)
    lines += ["BEGIN:VTODO", "UID:" + uid, "DTSTAMP:" + stamp, "SUMMARY:" + summary,
              "DUE;VALUE=DATE:" + date.strftime("%Y%m%d"), "PRIORITY:%d" % (1 + due % 9)]
    if parent:
        lines.append("RELATED-TO:" + parent)
    if uid in task_categories:
        lines.append("CATEGORIES:" + task_categories[uid])
    if percent == 100:
        lines += ["STATUS:COMPLETED", "PERCENT-COMPLETE:100", "COMPLETED:20260101T120000Z"]
    elif percent:
        lines += ["STATUS:IN-PROCESS", "PERCENT-COMPLETE:%d" % percent]
    else:
        lines.append("STATUS:NEEDS-ACTION")
    lines.append("END:VTODO")
lines.append("END:VCALENDAR")
with open(out, "w", newline="") as f:
    f.write("\r\n".join(lines) + "\r\n")
print("%d events, %d tasks" % (n + 1, len(tasks)))
