#!/usr/bin/python3
"""Writes a patient database as an older version of the program left it.

usage: patient_old_databases.py VERSION PATH

VERSION is 10120 (date-times already 64-bit, the series without its user
column) or 10015 (date-times in the eight-byte form: day number and
milliseconds of the day, both big-endian signed 32-bit, under their old
column names). The file is made with Python's own sqlite3 module.

Prints what an upgrade must leave, one line per value, as the sqlite3
shell prints "SELECT table, index, value", table by table: the date-times in their 64-bit
form (day number x 86,400,000 + milliseconds; empty for NULL) and the
series' user column.
"""
import datetime
import os
import sqlite3
import struct
import sys

JULIAN_OFFSET = 1721425  # date.toordinal() + this = Julian day number


def day_number(d):
    return d.toordinal() + JULIAN_OFFSET


def moment(year, month, day, h, m, s, ms=0):
    return day_number(datetime.date(year, month, day)), ((h * 60 + m) * 60 + s) * 1000 + ms


def legacy(day, ms):
    return struct.pack(">ii", day, ms)


def millis(day, ms):
    return day * 86400000 + ms


# (table, index, stored eight-byte value or None, the 64-bit value or None)
def legacy_cases():
    cases = []
    for i, (when, extra) in enumerate([
            (moment(2000, 1, 1, 12, 34, 56), b""),
            (moment(2019, 12, 31, 23, 59, 59, 999), b""),
            (moment(1970, 1, 1, 0, 0, 0), b"\x7f\x7f"),  # bytes past the eighth are not read
            ((0, 0), b""),
            (moment(1899, 6, 15, 8, 0, 0), b""),
    ], start=1):
        cases.append((legacy(*when) + extra, millis(*when)))
    cases.append((None, None))
    cases.append((b"\x00\x25\x68\x59", None))  # too short to be a date-time
    return cases


BASE = ("TAG_PatientIndex INTEGER PRIMARY KEY,TAG_PatientID,TAG_PatientPath,TAG_AnimalNumber,"
        "TAG_AnimalSpecies DEFAULT 0,TAG_AnimalHost,TAG_PatientsLastName,TAG_PatientsFirstName,TAG_PatientsMiName,"
        "TAG_PatientsSex,TAG_Birth,TAG_OtherPatientID,TAG_PatientComment,TAG_PatientEthnicGroup")
STUDY = ("TAG_PatientIndex,TAG_StudyIndex INTEGER PRIMARY KEY,{time},TAG_Accession,TAG_Discription,TAG_RefPhy,"
         "TAG_StudyID,TAG_PatientsAgeValue,TAG_PatientsAgeUnit,TAG_Height,TAG_HeightUnit,TAG_Weight,TAG_WeightUnit,"
         "TAG_StudyPath")
SERIES = ("TAG_PatientIndex,TAG_StudyIndex,TAG_SeriesIndex INTEGER PRIMARY KEY,{time},TAG_SeriesInstanceUID,"
          "TAG_SeriesNumber,TAG_Comment,TAG_PerfPhy,TAG_Operator,TAG_SeriesPath,TAG_ExamStatus DEFAULT 0,TAG_SeriesID,"
          "TAG_ExamType DEFAULT 0")
FILES = ("TAG_ExamFileIndex INTEGER PRIMARY KEY,TAG_PatientIndex,TAG_StudyIndex,TAG_SeriesIndex,TAG_ExamFiles,"
         "TAG_ImgType,{time},TAG_ExamFileLength,TAG_InstanceNumber DEFAULT 0,TAG_SOPInstanceUID")
HIST = ("TAG_PatientIndex,TAG_StudyIndex,TAG_SeriesIndex,Category,StudyId,StudyGUId,MeasId,MeasGUId,Qualifier,"
        "DataId,DataGUId,DataItemId,ResultNo DEFAULT 0,Value,Edit DEFAULT 0,Unit,DataType,Valid DEFAULT 1,ScanMode")


def write(version, path):
    old = version < 10020
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    if os.path.exists(path):
        os.unlink(path)
    db = sqlite3.connect(path)
    c = db.cursor()
    c.execute("CREATE TABLE PatientDBVersion (MachineType,FileType,FileStrType,FileDescription,PatientDBVersion)")
    if old:
        c.execute("INSERT INTO PatientDBVersion VALUES ('T7',21,'.PID','Patient DB',?)", (version,))
    else:
        for table, v in [("PatientDBVersion", 10020), ("PatientBasicInfo", 10120), ("PatientStudyInfo", 10120),
                         ("PatientSeriesInfo", 10120), ("PatientStudyInfoEx", 10090), ("PatientSeriesInfoEx", 10050),
                         ("ExamFiles", 10120), ("HistMeasTable", 10020)]:
            c.execute("INSERT INTO PatientDBVersion VALUES ('T7',21,'.PID',?,?)", (table, v))
    c.execute("CREATE TABLE PatientBasicInfo (%s)" % BASE)
    c.execute("INSERT INTO PatientBasicInfo (TAG_PatientIndex,TAG_PatientID,TAG_PatientPath,TAG_PatientsLastName) "
              "VALUES (1,'OLD-1','P1','Rex')")
    names = {"study": "StudyTimeStruct", "series": "SeriesTimeStruct", "files": "TAG_SavedTimeStruct"} if old else \
        {"study": "TAG_StudyDateTime", "series": "TAG_SeriesDateTime", "files": "TAG_ImgSavedDateTime"}
    c.execute("CREATE TABLE PatientStudyInfo (%s)" % STUDY.format(time=names["study"]))
    c.execute("CREATE TABLE PatientSeriesInfo (%s)" % SERIES.format(time=names["series"]))
    c.execute("CREATE TABLE ExamFiles (%s)" % FILES.format(time=names["files"]))
    c.execute("CREATE TABLE HistMeasTable (%s)" % HIST)
    # A recycle table of an older layout, which the upgrade drops.
    c.execute("CREATE TABLE PatientBasicInfoBak (%s)" % BASE)
    if not old:
        c.execute("CREATE TABLE PatientStudyInfoEx (TAG_TreeID,TAG_UID,TAG_ParentUID,TAG_Tag,TAG_Value)")
        c.execute("CREATE TABLE PatientSeriesInfoEx (TAG_TreeID,TAG_UID,TAG_ParentUID,TAG_Tag,TAG_Value)")

    expected = {"PatientStudyInfo": [], "PatientSeriesInfo": [], "ExamFiles": [], "User": []}
    cases = legacy_cases()
    for i, (stored, value) in enumerate(cases, start=1):
        if not old:
            stored = value
        c.execute("INSERT INTO PatientStudyInfo (TAG_PatientIndex,TAG_StudyIndex,%s,TAG_StudyID,TAG_StudyPath) "
                  "VALUES (1,?,?,?,?)" % names["study"], (i, stored, "S%d" % i, "P1\\S%d" % i))
        operator = "Dr %d" % i if i % 3 else None
        c.execute("INSERT INTO PatientSeriesInfo (TAG_PatientIndex,TAG_StudyIndex,TAG_SeriesIndex,%s,TAG_Operator,"
                  "TAG_SeriesPath,TAG_SeriesID) VALUES (1,?,?,?,?,?,?)" % names["series"],
                  (i, i, stored, operator, "E%d" % i, "E%d" % i))
        c.execute("INSERT INTO ExamFiles (TAG_ExamFileIndex,TAG_PatientIndex,TAG_StudyIndex,TAG_SeriesIndex,"
                  "TAG_ExamFiles,TAG_ImgType,%s,TAG_ExamFileLength) VALUES (?,1,?,?,?,0,?,7)" % names["files"],
                  (i, i, i, "IMG%d.BMP" % i, stored))
        text = "" if value is None else str(value)
        for table in ("PatientStudyInfo", "PatientSeriesInfo", "ExamFiles"):
            expected[table].append("%s|%d|%s" % (table, i, text))
        expected["User"].append("User|%d|%s" % (i, operator or ""))
    c.execute("INSERT INTO HistMeasTable (TAG_PatientIndex,TAG_StudyIndex,TAG_SeriesIndex,DataId,Value) "
              "VALUES (1,1,1,'BPD',4.5)")
    c.execute("PRAGMA user_version = %d" % version)
    db.commit()
    db.close()
    for lines in expected.values():
        for line in lines:
            print(line)


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("10120", "10015"):
        sys.exit(__doc__)
    write(int(sys.argv[1]), sys.argv[2])
