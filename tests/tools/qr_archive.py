#!/usr/bin/python3
"""The remote archive's studies of the query/retrieve tests, written by an
independent writer (pydicom), and a model of the local study search over
what a study query of that archive leaves in the result store.

  qr_archive.py write FOLDER
      writes the instances into FOLDER (one file each, 4 x 4 8-bit
      MONOCHROME2 pictures); the study 1.2.1 has an ultrasound series of two
      images (1.2.1.1.1, 1.2.1.1.2) and a secondary capture series.
  qr_archive.py filter FOLDER CASES [unneutered]
      CASES holds one search a line, nine fields separated by tabs: patient
      ID, patient name, accession number, date from, date to, further key
      name, further key value, retrieved flag (0 or 1), then the Study
      Instance UIDs retrieved so far (separated by blanks). The four sex
      texts of the display (male, female, neutered male, neutered female)
      come first, on a line of their own. Prints, for every search, the
      Study Instance UIDs the search lists, in order, separated by blanks.
      unneutered: the archive answers no Patient's Sex Neutered (DCMTK's
      dcmqrscp keeps no such key), so no study is stored as neutered.
"""
import os
import re
import sys

import pydicom
from pydicom.dataset import Dataset, FileDataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian

US_IMAGE = "1.2.840.10008.5.1.4.1.1.6.1"
SECONDARY_CAPTURE = "1.2.840.10008.5.1.4.1.1.7"

# Study UID, patient ID, name, accession, date, sex, neutered, birth date,
# study ID, then its series: (series UID, modality, [(SOP UID, seed)]).
STUDIES = [
    ("1.2.1", "P1", "Rex^Bello", "ACC-P1", "20240103", "F", "", "20200101", "S1",
     [("1.2.1.1", "US", [("1.2.1.1.1", 3), ("1.2.1.1.2", 5)]), ("1.2.1.2", "OT", [("1.2.1.2.1", 7)])]),
    ("1.2.4", "P%2", "O'Brien^Max", "A_2", "20240101", "M", "UNALTERED", "20190505", "S2",
     [("1.2.4.1", "US", [("1.2.4.1.1", 9)])]),
    ("1.2.5", "PX2", "Bello^Rex^Quinn", "B-3", "", "F", "ALTERED", "20180101", "S3",
     [("1.2.5.1", "US", [("1.2.5.1.1", 11)])]),
    ("1.2.6", "Q*7", "Fido^Max", "A-4", "20240110", "O", "", "", "S12",
     [("1.2.6.1", "US", [("1.2.6.1.1", 13)])]),
]


def write(folder):
    os.makedirs(folder, exist_ok=True)
    for study, pid, name, accession, date, sex, neutered, birth, study_id, series in STUDIES:
        for number, (series_uid, modality, images) in enumerate(series, 1):
            for instance, (sop, seed) in enumerate(images, 1):
                sop_class = US_IMAGE if modality == "US" else SECONDARY_CAPTURE
                meta = FileMetaDataset()
                meta.MediaStorageSOPClassUID = sop_class
                meta.MediaStorageSOPInstanceUID = sop
                meta.TransferSyntaxUID = ExplicitVRLittleEndian
                ds = FileDataset(None, {}, file_meta=meta, preamble=b"\0" * 128)
                ds.SOPClassUID, ds.SOPInstanceUID = sop_class, sop
                ds.StudyDate = ds.SeriesDate = date
                ds.StudyTime = "101010"
                ds.AccessionNumber, ds.Modality = accession, modality
                ds.PatientName, ds.PatientID, ds.PatientBirthDate, ds.PatientSex = name, pid, birth, sex
                if neutered:
                    ds.add_new(0x00102203, "CS", neutered)
                if study == "1.2.1":
                    ds.PatientWeight = "42.5"
                ds.StudyInstanceUID, ds.SeriesInstanceUID, ds.StudyID = study, series_uid, study_id
                ds.SeriesNumber, ds.InstanceNumber = number, instance
                ds.SamplesPerPixel, ds.PhotometricInterpretation = 1, "MONOCHROME2"
                ds.Rows = ds.Columns = 4
                ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 8, 8, 7, 0
                ds.PixelData = bytes((p * seed) & 0xFF for p in range(16))
                ds.is_little_endian, ds.is_implicit_VR = True, False
                ds.save_as(os.path.join(folder, sop + ".dcm"), write_like_original=False)


def sex_code(letter, neutered):
    # The store's code of an answer's Patient's Sex and Patient's Sex Neutered.
    if letter not in ("M", "F"):
        return 4
    return (0 if letter == "M" else 1) + (2 if neutered == "ALTERED" else 0)


def split_name(name):
    # The first non-empty of the three groups, at "^": family, given, the
    # middle name's first character.
    group = next((g for g in name.split("=")[:3] if g), "")[:64]
    parts = (group.split("^") + ["", "", ""])[:3]
    return parts[1][:30], parts[2][:1], parts[0][:30]


def rows(folder, neutered_answered):
    # One row per study, as a study answer of the archive fills it.
    studies = {}
    for entry in sorted(os.listdir(folder)):
        if not entry.endswith(".dcm"):
            continue
        ds = pydicom.dcmread(os.path.join(folder, entry))
        given, middle, family = split_name(str(ds.PatientName))
        studies[ds.StudyInstanceUID] = {
            "id": ds.PatientID, "last": family, "first": given, "middle": middle,
            "accession": ds.AccessionNumber, "date": ds.StudyDate, "birth": ds.PatientBirthDate,
            "study_id": ds.StudyID,
            "sex": sex_code(ds.PatientSex, ds[0x00102203].value if neutered_answered and 0x00102203 in ds else ""),
            "uid": ds.StudyInstanceUID,
        }
    return list(studies.values())


def like(value, text):
    # The column LIKE "%text%" after the user's wildcards are rewritten:
    # "*" any run, "?" one character, everything else itself, and ASCII
    # letters in either case (SQLite's LIKE).
    pattern = "".join(".*" if c == "*" else "." if c == "?" else re.escape(c) for c in text)
    return re.search(pattern, value, re.IGNORECASE | re.DOTALL) is not None


def listed(studies, keys, retrieved_flag, retrieved, sexes):
    pid, name, accession, date_from, date_to, further, value = keys
    found = []
    for s in studies:
        status = 1 if s["uid"] in retrieved else 0
        ok = (status >= 1) if retrieved_flag else (status == 0)
        if pid:
            ok = ok and like(s["id"], pid)
        if name:
            for component in split_name(name):
                if component:
                    ok = ok and any(like(s[c], component) for c in ("last", "first", "middle"))
        if accession:
            ok = ok and like(s["accession"], accession)
        if further == "Study ID":
            ok = ok and like(s["study_id"], value)
        elif further == "Birthday":
            ok = ok and like(s["birth"], value)
        elif further == "Gender":
            code = next((n for n, t in enumerate(sexes) if t.lower() == value.lower()), 4)
            ok = ok and s["sex"] == code
        if date_from:
            ok = ok and s["date"] >= date_from
        if date_to:
            ok = ok and s["date"] <= date_to
        if ok:
            found.append(s)
    # By exam date as text; studies of one date in the order they came.
    return [s["uid"] for s in sorted(found, key=lambda s: s["date"])]


def main():
    if sys.argv[1] == "write":
        write(sys.argv[2])
        return 0
    studies = rows(sys.argv[2], sys.argv[4:5] != ["unneutered"])
    with open(sys.argv[3], encoding="utf-8") as cases:
        lines = cases.read().split("\n")
    sexes = lines[0].split("\t")
    for line in lines[1:]:
        if not line:
            continue
        fields = line.split("\t")
        print(" ".join(listed(studies, fields[:7], fields[7] == "1", set(fields[8].split()), sexes)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
