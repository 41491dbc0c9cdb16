#!/usr/bin/python3
"""Writes a saved worklist as an older program left it.

usage: worklist_old_store.py VERSION PATH

VERSION is 10000 (the version table present, the rows' table without the
requested procedure, the performing physician and the protocol and
procedure code columns) or 0 (no version kept at all, the rows' table with
only the columns the list shows). The file is made with Python's own sqlite3
module.

Prints what an upgrade must leave, as the sqlite3 shell prints them: the
rows (index, ID, last and first name, sex, packed birth, accession, start
date, requested procedure ID) by index, then the nodes (tree, UID, parent
UID, tag, value) by tree and tag.
"""
import os
import sqlite3
import sys

OLD_COLUMNS = {
    10000: ["TAG_PatientIndex INTEGER PRIMARY KEY", "TAG_PatientID TEXT", "TAG_PatientsLastName TEXT",
            "TAG_PatientsFirstName TEXT", "TAG_PatientsMiName TEXT", "TAG_PatientsSex INTEGER", "TAG_Birth INTEGER",
            "TAG_OtherPatientID TEXT", "TAG_PatientComment TEXT", "TAG_PatientEthnicGroup TEXT",
            "TAG_StudyInstanceUID TEXT", "TAG_PatientsAgeValue INTEGER", "TAG_PatientsAgeUnit INTEGER",
            "TAG_Accession TEXT", "TAG_Height REAL", "TAG_HeightUnit INTEGER", "TAG_Weight REAL",
            "TAG_WeightUnit INTEGER", "TAG_LMP INTEGER", "TAG_ReferringPhysicianName TEXT",
            "TAG_ScheduledProcedureStepStartDate TEXT", "TAG_ScheduledProcedureStepDescription TEXT"],
    0: ["TAG_PatientIndex INTEGER PRIMARY KEY", "TAG_PatientID TEXT", "TAG_PatientsLastName TEXT",
        "TAG_PatientsFirstName TEXT", "TAG_PatientsSex INTEGER", "TAG_Birth INTEGER", "TAG_Accession TEXT",
        "TAG_ScheduledProcedureStepStartDate TEXT"],
}

# (index, ID, last name, first name, sex, birth packed, accession, start date)
ENTRIES = [
    (3, "W-100", "HOLM", "RASMUS", 0, 2019 * 65536 + 4 * 256 + 30, "ACC-7", "20240311"),
    (7, "W'101", "NAGY", "ILONA", 1, -1, "", "20240309"),
]
# (tree, uid, parent uid, tag, value): a study UID at the top, a station
# inside the one step item.
NODES = [
    (3, 0, 0, 0x0020000D, "1.2.826.0.1.98.9.3"),
    (3, 1, 0, 0x00400100, ""),
    (3, 0, 1, 0x00400001, "HALSCU"),
    (7, 0, 0, 0x0020000D, "1.2.826.0.1.98.9.7"),
]

def main():
    version, path = int(sys.argv[1]), sys.argv[2]
    if version not in OLD_COLUMNS:
        sys.exit("unknown version %d" % version)
    if os.path.exists(path):
        os.remove(path)
    db = sqlite3.connect(path)
    db.execute("CREATE TABLE WorkListPatientInfo(%s)" % ", ".join(OLD_COLUMNS[version]))
    db.execute("CREATE TABLE MultiWorklist(TAG_TreeID INTEGER, TAG_UID INTEGER, TAG_ParentUID INTEGER, "
               "TAG_Tag INTEGER, TAG_Value TEXT)")
    db.executemany("INSERT INTO WorkListPatientInfo(TAG_PatientIndex, TAG_PatientID, TAG_PatientsLastName, "
                   "TAG_PatientsFirstName, TAG_PatientsSex, TAG_Birth, TAG_Accession, "
                   "TAG_ScheduledProcedureStepStartDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?)", ENTRIES)
    db.executemany("INSERT INTO MultiWorklist VALUES (?, ?, ?, ?, ?)", NODES)
    if version:
        db.execute("CREATE TABLE PatientDBVersion(MachineType TEXT, FileType INTEGER, FileStrType TEXT, "
                   "FileDescription TEXT, PatientDBVersion INTEGER)")
        db.executemany("INSERT INTO PatientDBVersion VALUES ('T7', 21, '.PID', ?, ?)",
                       [("PatientDBVersion", 10020), ("WorkListPatientInfo", version), ("MultiWorklist", version)])
        db.execute("PRAGMA user_version = %d" % version)
    db.commit()
    db.close()
    # What the upgraded file must answer: the same rows, the new columns empty.
    for e in ENTRIES:
        print("|".join(str(v) for v in e) + "|")
    for n in sorted(NODES, key=lambda n: (n[0], n[3])):
        print("|".join(str(v) for v in n))


if __name__ == "__main__":
    main()
