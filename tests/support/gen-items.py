#!/usr/bin/env python3
"""gen-items.py - write a deterministic calendar of N generated items for tests and benchmarks.

    gen-items.py N OUT.ics

The items spread over 2025 to 2027 (the tests' "now" is 21 December 2026). About one in ten is
a series (daily, weekly on some weekdays, monthly on a day or an nth weekday, yearly; ending
with COUNT, with UNTIL or never; some with excluded dates and a few with one moved occurrence,
written after the series' other items), 15 % are all-day events of one day, 5 % last several
days and the rest are timed events in Europe/Helsinki, America/New_York or UTC. Some have a
location, a description, categories, attendees or a display alarm. The same N always gives the
same file; the zones each file uses are written as VTIMEZONE blocks. Standard library only.
"""
import datetime
import random
import sys

FIRST_DAY = datetime.date(2025, 1, 1)
SPAN_DAYS = (datetime.date(2027, 12, 31) - FIRST_DAY).days + 1
STAMP = "20261221T120000Z"

# The rules of the two named zones, as their VTIMEZONE blocks give them.
ZONE_BLOCKS = {
    "Europe/Helsinki": ("+0200", "+0300", "EET", "EEST", "19700329T030000", "-1SU;BYMONTH=3",
                        "19701025T040000", "-1SU;BYMONTH=10"),
    "America/New_York": ("-0500", "-0400", "EST", "EDT", "19700308T020000", "2SU;BYMONTH=3",
                         "19701101T020000", "1SU;BYMONTH=11"),
}
TITLES = ["Planning", "Weekly sync", "Dentist", "Lunch with Ida", "Yoga", "Budget review",
          "Choir", "Parents' meeting", "Train to Tampere", "Sauna evening", "Interview",
          "Release party", "Kirjasto", "Hammaslääkäri", "Piano", "Football practice"]
PLACES = ["Room 2.04", "Main office", "Online", "Café Ekberg", "Home", "Library, 3rd floor",
          "Station; platform 7"]
WORDS = "take the papers notes about the draft call back later bring keys and the charger".split()
CATEGORIES = ["Work", "Family", "Health", "Hobby", "Travel"]
PEOPLE = ["ida", "olli", "sam", "noor", "ville", "emma"]
WEEKDAYS = ["MO", "TU", "WE", "TH", "FR", "SA", "SU"]


def escape(text):
    return text.replace("\\", "\\\\").replace(";", "\\;").replace(",", "\\,").replace("\n", "\\n")


def folded(line):
    """Lines of at most 75 octets, never cut inside a character."""
    parts, current = [], ""
    for char in line:
        limit = 75 if not parts else 74
        if len((current + char).encode("utf-8")) > limit:
            parts.append(current)
            current = char
        else:
            current += char
    parts.append(current)
    return [parts[0]] + [" " + part for part in parts[1:]]


def stamp(moment):
    return moment.strftime("%Y%m%dT%H%M%S")


def when(name, moment, zone):
    """DTSTART/DTEND/... of a time in a zone (UTC written with Z)."""
    if zone == "UTC":
        return f"{name}:{stamp(moment)}Z"
    return f"{name};TZID={zone}:{stamp(moment)}"


def zone_block(zone):
    std_off, dst_off, std_name, dst_name, dst_start, dst_rule, std_start, std_rule = ZONE_BLOCKS[zone]
    return ["BEGIN:VTIMEZONE", f"TZID:{zone}",
            "BEGIN:DAYLIGHT", f"TZOFFSETFROM:{std_off}", f"TZOFFSETTO:{dst_off}", f"TZNAME:{dst_name}",
            f"DTSTART:{dst_start}", f"RRULE:FREQ=YEARLY;BYDAY={dst_rule}", "END:DAYLIGHT",
            "BEGIN:STANDARD", f"TZOFFSETFROM:{dst_off}", f"TZOFFSETTO:{std_off}", f"TZNAME:{std_name}",
            f"DTSTART:{std_start}", f"RRULE:FREQ=YEARLY;BYDAY={std_rule}", "END:STANDARD",
            "END:VTIMEZONE"]


def series_rule(rng, start):
    kind = rng.choice(["daily", "weekly", "monthday", "nthday", "yearly"])
    if kind == "daily":
        rule = f"FREQ=DAILY;INTERVAL={rng.choice([1, 2, 3, 7])}"
    elif kind == "weekly":
        days = sorted(rng.sample(range(7), rng.randint(1, 3)))
        rule = f"FREQ=WEEKLY;INTERVAL={rng.choice([1, 1, 2])};BYDAY=" + ",".join(WEEKDAYS[d] for d in days)
    elif kind == "monthday":
        rule = f"FREQ=MONTHLY;BYMONTHDAY={start.day if start.day <= 28 else 28}"
    elif kind == "nthday":
        rule = f"FREQ=MONTHLY;BYDAY={rng.choice(['1', '2', '3', '-1'])}{WEEKDAYS[start.weekday()]}"
    else:
        rule = "FREQ=YEARLY"
    end = rng.random()
    if end < 0.3:
        rule += f";COUNT={rng.randint(3, 40)}"
    elif end < 0.6:
        rule += ";UNTIL=" + (start + datetime.timedelta(days=rng.randint(30, 500))).strftime("%Y%m%d")
    return rule


def make_items(count):
    rng = random.Random(20261221 + count)
    zones_used = set()
    items, moved = [], []
    for number in range(count):
        uid = f"{number:07d}-{rng.getrandbits(32):08x}@items.example"
        day = FIRST_DAY + datetime.timedelta(days=rng.randrange(SPAN_DAYS))
        lines = ["BEGIN:VEVENT", f"UID:{uid}", f"DTSTAMP:{STAMP}",
                 f"CREATED:{stamp(datetime.datetime(2024, 6, 1) + datetime.timedelta(hours=rng.randrange(12000)))}Z",
                 f"SUMMARY:{escape(rng.choice(TITLES))}", f"SEQUENCE:{rng.randint(0, 3)}", "STATUS:CONFIRMED"]
        shape = rng.random()
        zone = rng.choices(["Europe/Helsinki", "America/New_York", "UTC"], [50, 25, 25])[0]
        start = datetime.datetime.combine(day, datetime.time(rng.randint(7, 19), rng.choice([0, 15, 30, 45])))
        if shape < 0.15:
            lines += [f"DTSTART;VALUE=DATE:{day:%Y%m%d}",
                      f"DTEND;VALUE=DATE:{day + datetime.timedelta(days=1):%Y%m%d}", "TRANSP:TRANSPARENT"]
        elif shape < 0.175:
            days = rng.randint(2, 7)
            lines += [f"DTSTART;VALUE=DATE:{day:%Y%m%d}",
                      f"DTEND;VALUE=DATE:{day + datetime.timedelta(days=days):%Y%m%d}"]
        elif shape < 0.2:
            zones_used.add(zone)
            lines += [when("DTSTART", start, zone),
                      when("DTEND", start + datetime.timedelta(hours=rng.randint(20, 60)), zone)]
        else:
            zones_used.add(zone)
            lines.append(when("DTSTART", start, zone))
            minutes = rng.choice([30, 45, 60, 60, 90, 120])
            if rng.random() < 0.1:
                lines.append(f"DURATION:PT{minutes}M")
            else:
                lines.append(when("DTEND", start + datetime.timedelta(minutes=minutes), zone))
            if shape < 0.3:
                rule = series_rule(rng, start)
                lines.append(f"RRULE:{rule}")
                if rng.random() < 0.25:
                    skipped = start + datetime.timedelta(days=7 * rng.randint(1, 6))
                    lines.append(when("EXDATE", skipped, zone))
                if rule.startswith("FREQ=DAILY") and "COUNT" not in rule and rng.random() < 0.2:
                    moved.append(["BEGIN:VEVENT", f"UID:{uid}",
                        f"DTSTAMP:{STAMP}", f"SUMMARY:{escape(rng.choice(TITLES))} (moved)",
                        when("RECURRENCE-ID", start, zone),
                        when("DTSTART", start + datetime.timedelta(hours=2), zone),
                        when("DTEND", start + datetime.timedelta(hours=3), zone), "END:VEVENT"])
        if rng.random() < 0.5:
            lines.append(f"LOCATION:{escape(rng.choice(PLACES))}")
        if rng.random() < 0.5:
            lines.append("DESCRIPTION:" + escape(" ".join(rng.choice(WORDS) for _ in range(rng.randint(4, 14)))))
        if rng.random() < 0.2:
            lines.append("CATEGORIES:" + ",".join(rng.sample(CATEGORIES, rng.randint(1, 2))))
        if rng.random() < 0.1:
            lines.append(f"ORGANIZER;CN={rng.choice(PEOPLE).title()}:mailto:{rng.choice(PEOPLE)}@example.org")
            for person in rng.sample(PEOPLE, rng.randint(1, 3)):
                lines.append(f"ATTENDEE;CN={person.title()};PARTSTAT=ACCEPTED:mailto:{person}@example.org")
        if rng.random() < 0.2:
            lines += ["BEGIN:VALARM", "ACTION:DISPLAY", "DESCRIPTION:Reminder",
                      f"TRIGGER:-PT{rng.choice([5, 10, 15, 30])}M", "END:VALARM"]
        lines.append("END:VEVENT")
        items.append(lines)
    return items + moved, zones_used


def main():
    if len(sys.argv) != 3 or not sys.argv[1].isdigit():
        sys.exit("usage: gen-items.py N OUT.ics")
    count = int(sys.argv[1])
    items, zones = make_items(count)
    lines = ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Toskavelin//gen-items//EN", "CALSCALE:GREGORIAN"]
    for zone in sorted(zones - {"UTC"}):
        lines += zone_block(zone)
    for item in items:
        lines += item
    lines.append("END:VCALENDAR")
    with open(sys.argv[2], "w", encoding="utf-8", newline="") as out:
        for line in lines:
            out.write("\r\n".join(folded(line)) + "\r\n")


if __name__ == "__main__":
    main()
