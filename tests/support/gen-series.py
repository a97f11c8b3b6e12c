#!/usr/bin/env python3
"""gen-series.py - write a deterministic calendar of series as calendar programs write them.

Standard library only.  Usage:
    gen-series.py N OUT.ics

N series around 2027 in several zones (Europe/Berlin, America/New_York, Asia/Kolkata, UTC,
Australia/Sydney), many starting near midnight, with:
  - RDATEs as dates, as date-times in their own or another zone, and as periods;
  - EXDATEs written in UTC or in another zone than the series';
  - moved occurrences (RECURRENCE-ID in the series' zone or in UTC);
  - UNTIL at day boundaries: at 00:00:00Z, exactly at an occurrence, at 23:59:59 of the
    series' zone, or as a date;
  - COUNT on monthly weekday rules, weekly rules without BYDAY, last occurrences of
    several days.
The rules keep to what every reader agrees on: days of month up to 28, no 29 February, no
fifth weekdays, a start on a day of its rule.  tests/data/calendars/series-mix.ics is its
output for N = 160.
"""
import datetime as dt
import random
import sys
from zoneinfo import ZoneInfo

UTC = dt.timezone.utc
ZONES = ["Europe/Berlin", "America/New_York", "Asia/Kolkata", "UTC", "Australia/Sydney"]
OTHER = ["UTC", "Asia/Tokyo", "America/Los_Angeles", "Europe/Helsinki"]
DAYS = ["MO", "TU", "WE", "TH", "FR", "SA", "SU"]
CLOCKS = [dt.time(0, 30), dt.time(1, 0), dt.time(7, 45), dt.time(12, 0), dt.time(18, 30),
          dt.time(22, 0), dt.time(23, 30)]


def local(t):
    return t.strftime("%Y%m%dT%H%M%S")


def utc(t, zone):
    return t.replace(tzinfo=ZoneInfo(zone)).astimezone(UTC).strftime("%Y%m%dT%H%M%SZ")


def prop(name, t, zone):
    """A date-time property on a zone's clock (UTC written with Z)."""
    if zone == "UTC":
        return f"{name}:{local(t)}Z"
    return f"{name};TZID={zone}:{local(t)}"


def in_zone(t, zone, other):
    """The same moment written on another zone's clock."""
    moment = t.replace(tzinfo=ZoneInfo(zone)).astimezone(ZoneInfo(other))
    return moment.replace(tzinfo=None)


def nth_weekday(year, month, n, wd):
    if n > 0:
        d = dt.date(year, month, 1)
        d += dt.timedelta(days=(wd - d.weekday()) % 7)
        return d + dt.timedelta(weeks=n - 1)
    nm = dt.date(year + month // 12, month % 12 + 1, 1)
    d = nm - dt.timedelta(days=1)
    return d - dt.timedelta(days=(d.weekday() - wd) % 7)


def dates(kind, p, start, n):
    """The first n dates of a rule from its start."""
    out = []
    if kind == "daily":
        out = [start + dt.timedelta(days=p["k"] * i) for i in range(n)]
    elif kind == "weekly":
        d = start
        while len(out) < n:
            if ((d - start).days // 7) % p["interval"] == 0 and d.weekday() in p["wds"]:
                out.append(d)
            d += dt.timedelta(days=1)
    elif kind == "monthly_day":
        y, m = start.year, start.month
        while len(out) < n:
            out.append(dt.date(y, m, p["md"]))
            y, m = (y + 1, 1) if m == 12 else (y, m + 1)
    elif kind == "monthly_nth":
        y, m = start.year, start.month
        while len(out) < n:
            out.append(nth_weekday(y, m, p["n"], p["wd"]))
            y, m = (y + 1, 1) if m == 12 else (y, m + 1)
    elif kind == "yearly":
        out = [start.replace(year=start.year + i) for i in range(n)]
    return out


def series(r, i):
    kind = r.choices(["daily", "weekly", "weekly_plain", "monthly_day", "monthly_nth", "yearly"],
                     [20, 30, 10, 15, 15, 10])[0]
    allday = r.random() < 0.15
    zone = r.choice(ZONES)
    start = dt.date(2026, 11, 1) + dt.timedelta(days=r.randint(0, 330))
    p = {}
    if kind == "daily":
        p["k"] = r.choice([1, 2, 3])
        rule = "FREQ=DAILY" + (f";INTERVAL={p['k']}" if p["k"] > 1 else "")
    elif kind in ("weekly", "weekly_plain"):
        p["interval"] = r.choice([1, 1, 2])
        if kind == "weekly":
            p["wds"] = sorted(r.sample(range(7), r.choice([1, 1, 2, 3])))
            start += dt.timedelta(days=(p["wds"][0] - start.weekday()) % 7)
            rule = "FREQ=WEEKLY;BYDAY=" + ",".join(DAYS[w] for w in p["wds"])
        else:
            p["wds"] = [start.weekday()]
            rule = "FREQ=WEEKLY"
        if p["interval"] > 1:
            rule += f";INTERVAL={p['interval']}"
        kind = "weekly"
    elif kind == "monthly_day":
        p["md"] = r.randint(1, 28)
        start = start.replace(day=p["md"])
        rule = f"FREQ=MONTHLY;BYMONTHDAY={p['md']}"
    elif kind == "monthly_nth":
        p["n"] = r.choice([1, 2, 3, 4, -1])
        p["wd"] = r.randint(0, 6)
        start = nth_weekday(start.year, start.month, p["n"], p["wd"])
        rule = f"FREQ=MONTHLY;BYDAY={p['n']}{DAYS[p['wd']]}"
    else:
        if start.month == 2 and start.day == 29:
            start = start.replace(day=28)
        start = start.replace(year=2025)
        rule = "FREQ=YEARLY"
    clock = r.choice(CLOCKS)
    # Several days long: only where every reader finds the occurrence that reaches into a day.
    long_kind = kind == "daily" or (kind == "weekly" and len(p["wds"]) == 1)
    length = dt.timedelta(minutes=r.choice([30, 60, 90]))
    if long_kind and r.random() < 0.25:
        length = dt.timedelta(hours=r.choice([26, 40, 50]))
    days_long = r.choice([1, 1, 2, 3]) if long_kind else 1
    s = dt.datetime.combine(start, clock)
    uid = f"series-{i:04d}@toskavelin.test"
    lines = ["BEGIN:VEVENT", f"UID:{uid}", "DTSTAMP:20261201T000000Z", f"SUMMARY:Series {i} {kind} {zone}"]
    if allday:
        lines += [f"DTSTART;VALUE=DATE:{start:%Y%m%d}",
                  f"DTEND;VALUE=DATE:{start + dt.timedelta(days=days_long):%Y%m%d}"]
    else:
        lines += [prop("DTSTART", s, zone), prop("DTEND", s + length, zone)]
    count = {"daily": r.randint(5, 40), "weekly": r.randint(4, 40), "monthly_day": r.randint(3, 14),
             "monthly_nth": r.randint(3, 14), "yearly": r.randint(2, 5)}[kind]
    occurrences = dates(kind, p, start, count)
    end = r.choices(["count", "until_midnight_utc", "until_exact", "until_day_end", "until_date", "none"],
                    [25, 15, 15, 15, 10, 20])[0]
    if end == "count":
        rule += f";COUNT={count}"
    elif end == "none":
        occurrences = dates(kind, p, start, count + 30)
    else:
        last = occurrences[-1]
        if allday or end == "until_date":
            if allday:
                rule += f";UNTIL={last:%Y%m%d}"
            else:
                rule += ";UNTIL=" + utc(dt.datetime.combine(last, dt.time(23, 59, 59)), zone)
        elif end == "until_midnight_utc":
            # The UTC midnight after the last occurrence's moment (or at it).
            moment = dt.datetime.combine(last, clock).replace(tzinfo=ZoneInfo(zone)).astimezone(UTC)
            midnight = dt.datetime.combine(moment.date(), dt.time(0, 0), tzinfo=UTC)
            if midnight < moment:
                midnight += dt.timedelta(days=1)
            rule += ";UNTIL=" + midnight.strftime("%Y%m%dT%H%M%SZ")
        elif end == "until_exact":
            rule += ";UNTIL=" + utc(dt.datetime.combine(last, clock), zone)
        else:
            rule += ";UNTIL=" + utc(dt.datetime.combine(last, dt.time(23, 59, 59)), zone)
    lines.append("RRULE:" + rule)
    pool = occurrences[1:-1]
    excepted = set(r.sample(pool, min(len(pool), r.randint(0, 2)))) if pool else set()
    for d in sorted(excepted):
        if allday:
            lines.append(f"EXDATE;VALUE=DATE:{d:%Y%m%d}")
        else:
            other = r.choice(OTHER)
            t = in_zone(dt.datetime.combine(d, clock), zone, other)
            lines.append(prop("EXDATE", t, other))
    # Added dates between the occurrences (never on one).
    taken = set(occurrences)
    for k in range(r.choice([0, 0, 1, 2])):
        d = start + dt.timedelta(days=r.randint(1, 200))
        if d in taken:
            continue
        taken.add(d)
        if allday:
            lines.append(f"RDATE;VALUE=DATE:{d:%Y%m%d}")
            continue
        t = dt.datetime.combine(d, r.choice(CLOCKS))
        form = r.choice(["own", "other", "period"])
        if form == "own":
            lines.append(prop("RDATE", t, zone))
        elif form == "other":
            other = r.choice(OTHER)
            lines.append(prop("RDATE", in_zone(t, zone, other), other))
        else:
            lines.append(f"RDATE;VALUE=PERIOD:{utc(t, zone)}/{utc(t + dt.timedelta(hours=3), zone)}")
    lines.append("END:VEVENT")
    out = [lines]
    free = [d for d in pool if d not in excepted]
    if free and r.random() < 0.3:
        d = r.choice(free)
        rid_zone = zone if allday or r.random() < 0.5 else "UTC"
        ov = ["BEGIN:VEVENT", f"UID:{uid}", "DTSTAMP:20261201T000000Z", f"SUMMARY:Moved {i}"]
        if allday:
            ov += [f"RECURRENCE-ID;VALUE=DATE:{d:%Y%m%d}",
                   f"DTSTART;VALUE=DATE:{d + dt.timedelta(days=1):%Y%m%d}",
                   f"DTEND;VALUE=DATE:{d + dt.timedelta(days=2):%Y%m%d}"]
        else:
            rid = dt.datetime.combine(d, clock)
            ov.append(prop("RECURRENCE-ID", in_zone(rid, zone, rid_zone), rid_zone))
            moved = rid + dt.timedelta(hours=r.choice([2, 5, 24, -3]))
            ov += [prop("DTSTART", moved, zone), prop("DTEND", moved + dt.timedelta(hours=1), zone)]
        ov.append("END:VEVENT")
        out.append(ov)
    return out


def main():
    n = int(sys.argv[1])
    r = random.Random(20270101 + n)
    lines = ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Toskavelin//gen-series//EN"]
    for i in range(n):
        for event in series(r, i):
            lines += event
    lines.append("END:VCALENDAR")
    with open(sys.argv[2], "w", encoding="utf-8", newline="") as f:
        f.write("".join(line + "\r\n" for line in lines))


if __name__ == "__main__":
    main()
