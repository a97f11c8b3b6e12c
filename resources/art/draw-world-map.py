#!/usr/bin/python3
# Draws the time-zone map's images into the resource archive (resources/zrc/res):
#   worldmap.png   the full-size map, W x H (1800 x 900), in the light and the dark theme;
#   timezones.png  the zone bands: one mask of W/3 x H/3 per UTC offset, stacked top to bottom;
#   target.png     the marker of the selected city.
# The land is our own coarse outline of the continents and larger islands (degrees below) plus
# a small disc round every zone's city, so island zones can be pointed at too. A band is the
# land whose nearest city keeps that standard offset (the smaller of its January and July
# offsets), cities and offsets from the system's tz database (zone.tab and the zone files).
# The projection is the one the map control uses to place its cities: x = (180 + lon) / 360 * W
# - 30 (wrapping), Miller's y = 64 + H * (m - pi/2) / -pi. Run it again after changing a value;
# the PNGs are committed, so the build needs no generator. Needs Debian's python3-cairo:
#   /usr/bin/python3 resources/art/draw-world-map.py
import datetime
import math
import os
import zoneinfo

import cairo

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "zrc", "res")
ZONE_TAB = "/usr/share/zoneinfo/zone.tab"

W, H = 1800, 900
X_SHIFT, Y_SHIFT = 30, 64

LIGHT = {"ocean": (203, 224, 241), "land": (236, 231, 214), "coast": (132, 146, 160),
         "grid": (183, 205, 224), "city": (70, 78, 90), "band": (255, 160, 0, 0.45)}
DARK = {"ocean": (28, 36, 48), "land": (66, 72, 80), "coast": (120, 132, 146),
        "grid": (44, 54, 68), "city": (214, 218, 224), "band": (120, 190, 255, 0.45)}

# (lon, lat) outlines; a run may pass 180 east so that a coast stays in one piece.
LAND = [
    # North and Central America
    [(-168, 66), (-162, 70), (-156, 71.3), (-141, 69.6), (-128, 70), (-115, 68.5), (-95, 68), (-90, 68.5),
     (-82, 69.5), (-81, 66), (-87, 64), (-93, 61), (-94, 58.5), (-92.5, 57), (-85, 55.3), (-82, 52.5),
     (-79, 51.5), (-79, 54.5), (-77, 58), (-78, 62.3), (-73, 62), (-69, 59), (-64.5, 60.3), (-61.5, 56),
     (-57, 52), (-60, 50), (-66, 50), (-71, 46.8), (-65, 48.5), (-64, 46), (-61, 45.5), (-66, 43.8),
     (-70, 43.5), (-70.5, 41.7), (-74, 40.6), (-75.5, 38.5), (-76, 35), (-78, 34), (-81, 31.5), (-80.2, 27),
     (-80.5, 25.2), (-81.8, 26.5), (-82.7, 28), (-84, 30), (-86, 30.3), (-89.5, 30.2), (-89.5, 29),
     (-94, 29.5), (-97.3, 27.5), (-97.5, 24), (-97.7, 21.5), (-96, 19), (-94.5, 18.2), (-91, 18.8),
     (-90.4, 21), (-87, 21.5), (-87.5, 18.5), (-88.3, 16), (-84, 15.9), (-83.3, 15), (-83.7, 11), (-81.5, 9),
     (-79, 9.5), (-77.3, 8.3), (-78, 7.5), (-80, 7.5), (-83, 8.5), (-85.7, 10), (-87.5, 13), (-91.5, 14),
     (-94.5, 16), (-97, 15.8), (-101, 17.5), (-105.5, 20), (-105.5, 22.5), (-108.8, 25.5), (-112.2, 29),
     (-114.8, 31.7), (-113, 28.5), (-112, 27), (-110, 24), (-109.5, 23), (-112, 24.8), (-114, 27.8),
     (-115.8, 30), (-117.1, 32.5), (-118.5, 34), (-120.6, 34.6), (-122.5, 37.7), (-124, 40.5), (-124.1, 43),
     (-124, 46.2), (-124.7, 48.4), (-123, 49), (-125, 50), (-127.5, 51), (-130, 54), (-132.5, 56.5),
     (-136, 58.2), (-140, 59.8), (-146, 60.5), (-151.5, 59.2), (-154, 57.5), (-158, 56.5), (-162, 55),
     (-164.5, 54.5), (-158, 58.6), (-162, 60), (-165, 61.5), (-165, 64.5), (-168, 65.6)],
    # Greenland, the Arctic islands of Canada, Baffin Island, Iceland, Newfoundland
    [(-73, 78), (-66, 81), (-50, 82.5), (-30, 83.5), (-20, 82), (-18, 77), (-20, 73), (-22, 70), (-31, 68),
     (-40, 65), (-43, 60), (-48, 61), (-52, 65), (-54, 69), (-51.5, 70.5), (-56, 74.5), (-60, 76), (-68, 76.5)],
    [(-95, 73), (-84, 74.5), (-80, 76.5), (-72, 78.3), (-63, 82), (-75, 83), (-90, 81.5), (-97, 80),
     (-105, 79), (-118, 77), (-123, 74.5), (-117, 69.5), (-108, 68.8), (-100, 69.8), (-96, 71)],
    [(-62, 66.5), (-68, 66), (-74, 68), (-80, 70), (-89, 72), (-82, 73.8), (-75, 72.7), (-70, 71),
     (-67, 69.5), (-63.5, 67.8)],
    [(-24, 65.5), (-22, 66.4), (-16, 66.5), (-13.5, 65.2), (-15, 64.3), (-19, 63.4), (-22.5, 63.8)],
    [(-59.3, 47.6), (-56, 51.6), (-55.5, 49.5), (-53, 48), (-52.7, 46.7), (-54, 47), (-55.5, 47), (-59, 47.5)],
    # Caribbean
    [(-85, 21.8), (-82, 23.2), (-78, 22.4), (-74.2, 20.2), (-77.5, 19.9), (-80.5, 21.7), (-83, 21.8)],
    [(-74.4, 18.5), (-72.8, 19.9), (-69.5, 19.7), (-68.4, 18.5), (-71, 18), (-74.2, 18.1)],
    [(-67.2, 18.5), (-65.6, 18.4), (-65.7, 18), (-67.2, 18)],
    [(-78.3, 18.4), (-76.3, 18.2), (-76.8, 17.8), (-78.2, 18.1)],
    # South America
    [(-77.3, 8.3), (-75, 10.8), (-71.5, 12.4), (-70, 11.5), (-68, 10.6), (-64, 10.6), (-61.5, 10.7), (-60, 8.5),
     (-57, 6), (-53, 5.5), (-51, 4), (-50, 0), (-48, -1), (-44, -2.5), (-40, -3), (-37, -5), (-35.2, -5.5),
     (-35, -9), (-37, -12), (-39, -15.5), (-39.5, -19), (-41, -22), (-44, -23), (-48, -26), (-48.6, -28.5),
     (-51, -31), (-53, -34), (-56, -34.8), (-57.5, -36.5), (-57.5, -38.2), (-62, -39), (-62.5, -41), (-65, -42),
     (-64, -43), (-65.5, -45), (-67.5, -46.5), (-66, -48), (-68.3, -50.1), (-69, -52), (-68.6, -54.9),
     (-67, -55), (-70, -55.2), (-72.5, -53.5), (-74.5, -52), (-75.5, -48), (-74, -44), (-73.5, -41),
     (-73.5, -37), (-71.5, -32), (-71.4, -29), (-70.4, -23.5), (-70.2, -18.5), (-72, -17), (-76, -14),
     (-77.2, -12), (-79, -8), (-81.2, -5.5), (-80.3, -3.4), (-81, -2), (-80, 0), (-79.5, 1.5), (-78, 3),
     (-77.5, 6.5)],
    # Europe and Asia
    [(-5.6, 36), (-8.9, 37), (-9.5, 38.7), (-8.8, 42.5), (-9.3, 43), (-7.5, 43.7), (-1.8, 43.4), (-1.2, 46),
     (-2.3, 47.2), (-4.6, 48.4), (-1.6, 48.7), (1.5, 50), (3, 51.2), (4.5, 52), (4.8, 53), (7, 53.5),
     (8.6, 54), (8.2, 55.5), (8.1, 56.8), (10.5, 57.7), (10.5, 56), (10.9, 54.4), (13, 54.5), (14.2, 54),
     (18.5, 54.8), (21.2, 55.2), (21, 56.8), (23.5, 57.2), (24.2, 59.4), (28, 59.5), (30.2, 59.9),
     (28.8, 60.5), (22.9, 59.9), (21.4, 60.9), (21.6, 63.2), (25, 65), (24.6, 65.8), (22.3, 65.6), (21, 64.2),
     (18, 62.5), (17.2, 61), (19, 60), (18, 59), (16.5, 57), (14.3, 55.5), (12.8, 56), (11.7, 58),
     (10.5, 59.5), (8, 58), (5.5, 58.8), (5, 61), (6, 62.8), (10, 64), (13, 66), (15, 68.5), (18, 69.8),
     (23, 70.8), (28, 71), (31, 70), (36, 69), (41, 67.6), (40.5, 66), (37.5, 64.5), (40, 64.5), (44, 66),
     (44, 68.5), (50, 68), (54, 68.5), (60, 68.8), (66, 69.5), (68, 72), (72, 72.8), (75, 72.5), (80, 72.3),
     (87, 74), (95, 76), (104, 77.7), (113, 74), (122, 73), (130, 71.5), (140, 72.5), (150, 71.5),
     (160, 69.6), (170, 70), (180, 68.9), (188, 66), (186, 64.5), (182, 65), (179, 62.5), (174, 61.8),
     (170, 60), (163, 59.8), (162, 57.8), (163, 56), (160, 53), (156.7, 51), (156, 57), (155, 59),
     (152, 59.2), (148, 59.4), (143, 59.3), (140.5, 58), (137, 54.5), (141, 53), (140.5, 48.5),
     (138.5, 46.5), (135, 43.5), (132, 43), (129.7, 41), (129.5, 37), (129, 35.2), (126.5, 34.5),
     (126.5, 37.5), (125, 39.5), (121.5, 39), (121.5, 40.8), (118, 39.2), (119.5, 37.5), (122.5, 37),
     (120.4, 36), (119.5, 34.5), (121.5, 32), (122, 30), (121, 28), (119.5, 26), (117, 23.5), (113.5, 22.3),
     (110.5, 21), (108, 21.5), (106.5, 20), (105.7, 18.8), (106.5, 17), (108.8, 15.3), (109.2, 12),
     (107, 10.5), (105, 8.7), (104.8, 10.3), (102.5, 12.2), (100.5, 13.4), (99.2, 10.5), (100.3, 8),
     (101, 6.8), (103.3, 5), (104.2, 1.4), (103.5, 1.3), (101, 2.8), (100.4, 5), (98.3, 8), (98.5, 10),
     (97.5, 16.5), (94.5, 16), (94, 19), (92.3, 21), (91, 22.6), (89, 21.8), (87, 21.5), (86.5, 20),
     (85, 19.5), (82.3, 17), (80.3, 15.5), (80.2, 13), (79.8, 10.3), (78, 8.2), (76.5, 8.9), (75.5, 11.5),
     (74.5, 14.5), (73, 18.5), (72.8, 21), (72, 21.2), (70, 21), (68.5, 23.5), (66.5, 25.4), (61.5, 25.2),
     (57.3, 25.8), (56.3, 27.1), (54, 26.6), (51.5, 27.9), (50.2, 30), (48, 30), (48.5, 28.5), (50.2, 26),
     (51.5, 25.5), (51.6, 24), (53.5, 24.1), (56.2, 26.2), (56.4, 24.5), (58.8, 22.5), (59.8, 22.3),
     (57.8, 19), (55, 17), (52, 15.8), (48.5, 13.8), (45, 12.8), (43.3, 12.7), (42.7, 15.7), (41, 19),
     (39, 21.5), (38, 24), (35.5, 28), (34.5, 29.5), (32.6, 29.9), (32.3, 31.2), (34.3, 31.3), (35, 33),
     (36, 34.8), (36, 36.8), (32.5, 36.1), (29.5, 36.5), (27.3, 37), (26.2, 39.4), (27, 40.5), (29, 41.2),
     (31.5, 41.2), (35, 42), (38, 41), (41.5, 41.5), (39.8, 43.3), (37.5, 44.7), (38, 46), (35, 45.3),
     (33.5, 44.5), (32.5, 45.4), (31.5, 46.7), (30, 45.8), (28.7, 44.3), (28, 42), (26, 40.7), (23.8, 40.6),
     (22.6, 40.3), (23.3, 38), (22.5, 36.5), (21.7, 36.8), (21.1, 38.3), (19.4, 40.3), (19.5, 41.8),
     (18.5, 42.5), (16, 43.5), (13.6, 45.1), (12.3, 45.3), (12.5, 44), (14, 42.5), (16, 41.5), (18.5, 40.2),
     (17, 39), (16.1, 38), (15.6, 38), (16.2, 39.5), (15.5, 40.2), (12.5, 41.5), (11, 42.5), (10.2, 43.9),
     (8.8, 44.4), (7.5, 43.8), (6, 43.1), (4.5, 43.5), (3.1, 43), (3.2, 41.9), (1, 41), (0, 39.8),
     (-0.5, 38.4), (-2, 36.7), (-4.5, 36.6)],
    # Islands of Europe
    [(-5.7, 50), (-3, 50.5), (1.4, 51.2), (1.7, 52.7), (0.2, 53.4), (-0.3, 54), (-1.6, 55.6), (-2, 57.7),
     (-3.3, 58.6), (-5, 58.6), (-6.2, 57), (-5.6, 55.5), (-4.6, 55), (-3, 54.5), (-3.1, 53.3), (-4.6, 53.3),
     (-4.3, 52.2), (-5.2, 51.7), (-3.2, 51.4), (-4.5, 51)],
    [(-6, 52), (-6, 54), (-5.5, 54.6), (-7.3, 55.4), (-8.5, 54.3), (-10, 54.2), (-9.9, 53), (-10.4, 51.8),
     (-8.4, 51.6)],
    [(12.4, 38.1), (15.6, 38.3), (15.1, 36.7), (12.5, 37.6)],
    [(8.4, 41), (9.8, 41), (9.6, 39), (8.4, 39)],
    [(8.6, 42.9), (9.5, 43), (9.5, 41.4), (8.8, 41.5)],
    [(23.5, 35.6), (26.3, 35.3), (26, 35), (23.6, 35.2)],
    [(32.3, 35), (34.6, 35.6), (34, 34.6), (32.5, 34.7)],
    [(11, 78.5), (16, 80), (27, 80), (22, 77.5), (17, 76.5)],
    [(52, 71), (55, 73.5), (58, 75.5), (68, 76.8), (62, 75), (56, 72), (57, 70.6)],
    # Africa and Madagascar
    [(32.3, 31.2), (32.5, 30), (30, 31.2), (25, 31.8), (20, 30.5), (19.8, 32), (15, 32.5), (11, 33.5),
     (10.5, 36.8), (8, 37), (3, 36.8), (-1, 35.5), (-5.5, 35.8), (-6.5, 34), (-9.5, 32.5), (-9.8, 29.5),
     (-13, 27.5), (-16.5, 22), (-17, 20.5), (-16.5, 16.5), (-17.3, 14.7), (-16.7, 12.5), (-15, 11),
     (-13.3, 9), (-11, 6.8), (-7.5, 4.4), (-4, 5.2), (1, 5.9), (4.5, 6.3), (6, 4.3), (8.5, 4.5), (9.7, 3),
     (9.5, 1), (9, -1), (11.8, -4), (12.3, -6), (13.3, -9), (12.5, -13.5), (11.8, -17), (13.5, -22),
     (14.5, -23), (15, -27), (16.5, -28.6), (18.4, -33.9), (20, -34.8), (22.5, -34), (25.7, -34),
     (28, -32.6), (30.8, -30), (32.6, -26), (35.3, -24), (35.5, -21.5), (34.8, -19.8), (36.8, -17.8),
     (40.5, -15), (40.5, -10.5), (39.3, -7), (39.3, -5), (40.8, -2.5), (43.5, 0.5), (46, 2.5), (48.5, 5.5),
     (50.8, 10.5), (51.2, 11.8), (48, 11.2), (44.5, 10.4), (43.2, 11.5), (42.5, 13), (41, 14.5), (39.5, 15.5),
     (38.5, 18), (37.2, 21), (36.8, 23.5), (35.5, 24.5), (33.8, 27), (32.6, 29.9)],
    [(49.3, -12), (50.5, -15.5), (49.6, -17), (48.5, -20.5), (47, -25), (45, -25.5), (43.7, -23.5),
     (43.3, -21.7), (44.4, -19.5), (44, -17), (46.5, -15.8), (48, -13.5)],
    # East Asia's islands
    [(130.9, 34), (132.5, 35.5), (136, 35.8), (136.8, 37.3), (140, 38), (140, 40.8), (141.4, 41.4),
     (142, 39.5), (141, 37), (140.7, 35.6), (139.7, 35), (138.5, 34.6), (136.8, 34.3), (135.1, 33.6),
     (135, 34.6), (132.5, 34.2)],
    [(140, 41.5), (141.5, 42.6), (143.3, 42), (145.5, 43.3), (144.5, 44), (141.8, 45.5), (141.5, 43.3),
     (140, 42.8)],
    [(130, 33.9), (131, 33.9), (132, 33), (131.2, 31.3), (130.2, 31.2), (129.8, 32.7)],
    [(132.5, 33.7), (133.5, 34.3), (134.7, 34.2), (134.3, 33.3), (133, 32.8)],
    [(142, 46), (143.5, 46.5), (143, 49.5), (144.5, 49), (142.8, 54.3), (142, 54), (142.2, 51), (141.8, 48)],
    [(120.1, 23), (121, 25.2), (122, 25), (121, 22), (120.7, 22)],
    [(108.6, 19.2), (110.5, 20.1), (111, 19.6), (109.5, 18.2)],
    [(79.8, 8), (80, 9.8), (81.9, 7.5), (81.2, 6.2), (80.1, 6)],
    [(120, 18.5), (122.3, 18.5), (122, 16), (124, 13), (121.5, 13.8), (120.6, 14.4), (119.8, 16.3)],
    [(122, 11), (124.5, 12.5), (125.5, 11), (124, 9.7), (122.5, 10)],
    [(122, 7), (124, 9), (125.5, 9.7), (126.5, 7), (125.5, 5.8), (124, 6.3)],
    # Indonesia and New Guinea
    [(95.2, 5.6), (97.5, 5.2), (100.5, 2), (104, -1), (106, -3), (106, -6), (104.5, -5.8), (102, -4),
     (100.5, -1), (98.5, 1.7), (95.3, 4)],
    [(105.2, -6.8), (106.5, -6), (108.5, -6.6), (111, -6.4), (112.7, -6.9), (114.5, -7.8), (112, -8.3),
     (108, -7.8), (106, -7.4)],
    [(109, 1.5), (110, 1.7), (113, 3.2), (115.5, 5.3), (117.1, 6.9), (119.3, 5.3), (118, 4.2), (118, 1),
     (117.5, 0), (116.5, -2), (116, -3.8), (114.5, -4), (111, -3), (110.2, -2.9), (109, -0.5)],
    [(119.5, -5.5), (119.4, -3.5), (118.8, -2.7), (119.8, 0), (120.3, 0.7), (124.5, 1.5), (125.2, 1.4),
     (121, -0.8), (123, -1), (121.7, -1.8), (122.5, -4.8), (121.2, -4.6), (120.5, -2.8), (120.3, -5.6)],
    [(131, -1.2), (134, -0.9), (135.5, -3.3), (138, -1.7), (141, -2.6), (144.5, -3.8), (147.5, -6),
     (147.8, -8), (150.5, -10.5), (147, -10), (144, -7.8), (143, -9.2), (141, -9.1), (138.5, -8.4),
     (137.8, -5.2), (133.5, -4), (132, -2.9)],
    [(124, -9.9), (125, -8.6), (127.3, -8.4), (124.5, -10.2)],
    # Australia, Tasmania, New Zealand
    [(113.5, -22), (114, -26.5), (115, -30), (115, -34.2), (118, -35), (123, -33.9), (126, -32.3),
     (131, -31.5), (134, -32.8), (136, -34.8), (138, -35.6), (138.5, -34.5), (140, -37.5), (143.5, -38.8),
     (146.5, -39), (150, -37.5), (151.3, -33.5), (153, -31), (153.6, -28), (153, -25), (150.8, -22.6),
     (149, -20.5), (146.3, -18.5), (145.3, -15), (143.5, -14), (142.5, -10.7), (141.6, -12.6), (141.5, -16.5),
     (140, -17.7), (136.7, -15.9), (135.5, -15), (136.9, -12.2), (132.6, -11.4), (130, -13), (129, -15),
     (126, -14), (122.2, -17.2), (121, -19.5), (117, -20.7)],
    [(144.6, -40.7), (148.3, -40.9), (148, -43.2), (146.5, -43.6), (145.2, -42.2)],
    [(172.7, -34.4), (174.4, -35.3), (175.8, -36.8), (178.5, -37.7), (177, -39.3), (176.2, -41.3),
     (175.2, -41.6), (174.6, -40), (173.8, -39.2), (174.6, -37.8), (174, -36.2)],
    [(172.7, -40.5), (174.2, -41.7), (173.2, -43), (171.2, -44.5), (170.8, -45.9), (169, -46.6), (166.5, -46),
     (166.8, -45.2), (168.3, -44), (171.5, -41.8)],
    # Antarctica
    [(-180, -78), (-160, -78), (-140, -75), (-120, -73.5), (-100, -73), (-75, -71), (-62, -65), (-57, -63.5),
     (-60, -68), (-62, -75), (-45, -78), (-30, -77), (-20, -73), (0, -70), (20, -69.5), (40, -69), (60, -67),
     (80, -67), (100, -66), (120, -66.5), (140, -66.5), (160, -70), (170, -72), (180, -78), (180, -90),
     (-180, -90)],
]
# Inland seas drawn over the land.
WATER = [
    [(47, 44.5), (51, 47), (53.5, 46.5), (53, 42), (54, 37.5), (51, 36.7), (49, 38), (49.5, 40.5)],
]
CITY_DISC = 4.5    # radius, full-size pixels, of the land round every city


def project(lon, lat):
    """Full-size map position of a place, not wrapped (the control wraps x into 0..W)."""
    x = W + (180 + lon) / 360.0 * W - X_SHIFT
    a = 3.141592 * lat / 180
    m = 1.25 * math.log(math.tan(0.4 * a + 0.785398))
    return x - W, Y_SHIFT + H * (m - 1.570796) / -3.141592


def parse_coordinate(text, degree_digits):
    sign = -1 if text[0] == "-" else 1
    digits = text[1:]
    value = int(digits[:degree_digits]) + int(digits[degree_digits:degree_digits + 2]) / 60.0
    if len(digits) > degree_digits + 2:
        value += int(digits[degree_digits + 2:]) / 3600.0
    return sign * value


def read_cities():
    """(name, lon, lat, standard offset in minutes) for every zone of zone.tab."""
    year = datetime.date.today().year
    cities = []
    with open(ZONE_TAB, encoding="utf-8") as tab:
        for line in tab:
            if line.startswith("#") or not line.strip():
                continue
            fields = line.rstrip("\n").split("\t")
            coords, name = fields[1], fields[2]
            split = max(coords.rfind("+"), coords.rfind("-"))
            lat = parse_coordinate(coords[:split], 2)
            lon = parse_coordinate(coords[split:], 3)
            zone = zoneinfo.ZoneInfo(name)
            offsets = [datetime.datetime(year, month, 15, 12, tzinfo=zone).utcoffset() for month in (1, 7)]
            cities.append((name, lon, lat, int(min(offsets).total_seconds() // 60)))
    return cities


def trace(cr, outline, scale, shift):
    for i, (lon, lat) in enumerate(outline):
        x, y = project(lon, max(-89.9, min(89.9, lat)))
        (cr.move_to if i == 0 else cr.line_to)((x + shift) * scale, y * scale)
    cr.close_path()


def land_path(cr, scale):
    """Every outline, repeated one map width to each side so coasts across the seam wrap."""
    for shift in (-W, 0, W):
        for outline in LAND:
            trace(cr, outline, scale, shift)


def water_path(cr, scale):
    for shift in (-W, 0, W):
        for outline in WATER:
            trace(cr, outline, scale, shift)


def city_discs(cr, cities, scale, radius):
    for _, lon, lat, _ in cities:
        x, y = project(lon, lat)
        for shift in (-W, 0, W):
            cr.new_sub_path()
            cr.arc((x + shift) * scale, y * scale, radius * scale, 0, 2 * math.pi)


def rgb(c):
    return (c[0] / 255.0, c[1] / 255.0, c[2] / 255.0)


def draw_map(cities, colours, name):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, W, H)
    cr = cairo.Context(s)
    cr.set_source_rgb(*rgb(colours["ocean"]))
    cr.paint()
    # Meridians every 30 degrees and the parallels of the tropics, the equator and the polar circles.
    cr.set_line_width(1)
    cr.set_source_rgb(*rgb(colours["grid"]))
    for lon in range(-180, 181, 30):
        x = project(lon, 0)[0] % W
        cr.move_to(x + 0.5, 0)
        cr.line_to(x + 0.5, H)
    for lat in (-66.56, -23.44, 0, 23.44, 66.56):
        y = round(project(0, lat)[1])
        cr.move_to(0, y + 0.5)
        cr.line_to(W, y + 0.5)
    cr.stroke()
    land_path(cr, 1)
    cr.set_source_rgb(*rgb(colours["land"]))
    cr.fill_preserve()
    cr.set_source_rgb(*rgb(colours["coast"]))
    cr.set_line_width(1.2)
    cr.stroke()
    water_path(cr, 1)
    cr.set_source_rgb(*rgb(colours["ocean"]))
    cr.fill_preserve()
    cr.set_source_rgb(*rgb(colours["coast"]))
    cr.stroke()
    # The cities, as small dots: where a click picks a zone.
    cr.set_source_rgb(*rgb(colours["city"]))
    for _, lon, lat, _ in cities:
        x, y = project(lon, lat)
        cr.new_sub_path()
        cr.arc(x % W, y, 2.2, 0, 2 * math.pi)
    cr.fill()
    s.write_to_png(os.path.join(OUT, name))


def land_mask(cities, w, h):
    """One byte per pixel of the band size: nonzero on land."""
    s = cairo.ImageSurface(cairo.FORMAT_A8, w, h)
    cr = cairo.Context(s)
    cr.set_antialias(cairo.ANTIALIAS_NONE)
    scale = w / W
    land_path(cr, scale)
    cr.set_source_rgba(0, 0, 0, 1)
    cr.fill()
    water_path(cr, scale)
    cr.set_operator(cairo.OPERATOR_CLEAR)
    cr.fill()
    cr.set_operator(cairo.OPERATOR_OVER)
    city_discs(cr, cities, scale, CITY_DISC * 3)
    cr.fill()
    s.flush()
    data = s.get_data()
    stride = s.get_stride()
    return [[data[y * stride + x] != 0 for x in range(w)] for y in range(h)]


def nearest_cities(points, w, h, block):
    """For every pixel of w x h the index of the nearest point (x wraps round the map); the
    points are searched per block of pixels among those that can be nearest inside it."""
    result = [[0] * w for _ in range(h)]
    reach = block * math.sqrt(2) / 2

    def dist2(px, py, qx, qy):
        dx = abs(px - qx)
        dx = min(dx, w - dx)
        return dx * dx + (py - qy) ** 2

    for by in range(0, h, block):
        for bx in range(0, w, block):
            cx, cy = bx + block / 2, by + block / 2
            distances = [math.sqrt(dist2(cx, cy, px, py)) for px, py in points]
            limit = min(distances) + 2 * reach
            candidates = [i for i, d in enumerate(distances) if d <= limit]
            for y in range(by, min(by + block, h)):
                row = result[y]
                for x in range(bx, min(bx + block, w)):
                    row[x] = min(candidates, key=lambda i: dist2(x + 0.5, y + 0.5, *points[i]))
    return result


def draw_bands(cities, owner, land, offsets, colour, name):
    w, h = W // 3, H // 3
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h * len(offsets))
    data = s.get_data()
    stride = s.get_stride()
    r, g, b, a = colour
    alpha = int(round(a * 255))
    # Cairo keeps premultiplied blue, green, red, alpha in memory; the PNG is written straight.
    pixel = bytes((b * alpha // 255, g * alpha // 255, r * alpha // 255, alpha))
    band_of = {offset: i for i, offset in enumerate(offsets)}
    for y in range(h):
        for x in range(w):
            if land[y][x]:
                band = band_of[cities[owner[y][x]][3]]
                at = (band * h + y) * stride + x * 4
                data[at:at + 4] = pixel
    s.mark_dirty()
    s.write_to_png(os.path.join(OUT, name))


def draw_target(name, ring, edge):
    size = 17
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, size, size)
    cr = cairo.Context(s)
    c = size / 2
    cr.arc(c, c, 6, 0, 2 * math.pi)
    cr.set_source_rgb(*rgb(edge))
    cr.set_line_width(4)
    cr.stroke_preserve()
    cr.set_source_rgb(*rgb(ring))
    cr.set_line_width(2)
    cr.stroke()
    cr.arc(c, c, 1.8, 0, 2 * math.pi)
    cr.set_source_rgb(*rgb(ring))
    cr.fill()
    s.write_to_png(os.path.join(OUT, name))


def main():
    cities = read_cities()
    draw_map(cities, LIGHT, "worldmap.png")
    draw_map(cities, DARK, "worldmap-dark.png")
    w, h = W // 3, H // 3
    land = land_mask(cities, w, h)
    points = []
    for _, lon, lat, _ in cities:
        x, y = project(lon, lat)
        points.append(((x % W) / 3, y / 3))
    owner = nearest_cities(points, w, h, 10)
    offsets = sorted({city[3] for city in cities})
    draw_bands(cities, owner, land, offsets, LIGHT["band"][:3] + (LIGHT["band"][3],), "timezones.png")
    draw_bands(cities, owner, land, offsets, DARK["band"][:3] + (DARK["band"][3],), "timezones-dark.png")
    draw_target("target.png", (214, 40, 40), (255, 255, 255))
    draw_target("target-dark.png", (255, 96, 80), (20, 24, 30))
    print("%i cities, %i bands" % (len(cities), len(offsets)))


if __name__ == "__main__":
    main()
