#!/usr/bin/python3
"""A DICOM file-set's instances written by an independent writer (pydicom),
and the file-set as pydicom reads it back once a DICOMDIR lists them.

  dicom_file_set.py write FOLDER
      writes, below FOLDER/IMAGES, two ultrasound images of one series and a
      Basic Text SR of its study (patient DOG-1), and one image of another
      patient (CAT-2) that names its scheduled request, protocol code,
      performed step and referenced study; the DICOMDIR is left to a
      directory maker.
  dicom_file_set.py rows DICOMDIR
      prints, sorted, one line per IMAGE record of pydicom's FileSet:
      patient ID|study UID|series UID|instance number|SOP instance UID|file ID
      (its components joined by a backslash), then one line "# KIND" per
      record of another kind that refers to a file.
  dicom_file_set.py split-series DICOMDIR
      repeats the first SERIES record that holds two IMAGE records between
      them, as a medium written in two sessions lists one series twice; the
      record sequence is rewritten in place (its offsets are not renewed).
"""
import copy
import os
import sys

import pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.fileset import FileSet
from pydicom.uid import ExplicitVRLittleEndian

US_IMAGE = "1.2.840.10008.5.1.4.1.1.6.1"
BASIC_TEXT_SR = "1.2.840.10008.5.1.4.1.1.88.11"
ROOT = "1.2.826.0.1.3680043.2.1143.72"

# file, class, patient name, patient ID, study, series, instance number
INSTANCES = [
    ("IM1", US_IMAGE, "Rex^Dog", "DOG-1", "1", "1.1", 2),
    ("IM2", US_IMAGE, "Rex^Dog", "DOG-1", "1", "1.1", 1),
    ("SR1", BASIC_TEXT_SR, "Rex^Dog", "DOG-1", "1", "1.2", 1),
    ("IM3", US_IMAGE, "Tom", "CAT-2", "2", "2.1", 1),
]


def instance(number, sop_class, name, patient, study, series, instance_number):
    ds = Dataset()
    uid = "%s.9.%d" % (ROOT, number)
    ds.file_meta = FileMetaDataset()
    ds.file_meta.MediaStorageSOPClassUID = sop_class
    ds.file_meta.MediaStorageSOPInstanceUID = uid
    ds.file_meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    ds.SOPClassUID = sop_class
    ds.SOPInstanceUID = uid
    ds.PatientName = name
    ds.PatientID = patient
    ds.PatientBirthDate = "20100304"
    ds.PatientSex = "F"
    ds.StudyInstanceUID = "%s.%s" % (ROOT, study)
    ds.SeriesInstanceUID = "%s.%s" % (ROOT, series)
    ds.StudyDate = "20120530"
    ds.StudyTime = "101500"
    ds.StudyID = study
    ds.AccessionNumber = ""
    ds.ReferringPhysicianName = ""
    ds.SeriesNumber = 1
    ds.InstanceNumber = instance_number
    if sop_class == US_IMAGE:
        ds.Modality = "US"
        ds.Rows = ds.Columns = 8
        ds.SamplesPerPixel = 1
        ds.PhotometricInterpretation = "MONOCHROME2"
        ds.BitsAllocated = ds.BitsStored = 8
        ds.HighBit = 7
        ds.PixelRepresentation = 0
        ds.PixelData = bytes([0x40 + 0x20 * number]) * 64
        if patient == "CAT-2":
            scheduled(ds)
    else:
        ds.Modality = "SR"
        ds.CompletionFlag = "COMPLETE"
        ds.VerificationFlag = "UNVERIFIED"
        ds.ContentDate = "20120530"
        ds.ContentTime = "101500"
        ds.ValueType = "CONTAINER"
        ds.ContinuityOfContent = "SEPARATE"
        concept = Dataset()
        concept.CodeValue = "121070"
        concept.CodingSchemeDesignator = "DCM"
        concept.CodeMeaning = "Findings"
        ds.ConceptNameCodeSequence = [concept]
    return ds


def item(**values):
    out = Dataset()
    for key, value in values.items():
        setattr(out, key, value)
    return out


def scheduled(ds):
    """The worklist's traces in an image: one item in each sequence."""
    ds.RequestAttributesSequence = [item(RequestedProcedureID="RP-7", ScheduledProcedureStepID="SPS-3",
                                         ScheduledProcedureStepDescription="Abdomen")]
    ds.ScheduledProtocolCodeSequence = [item(CodeValue="P5", CodingSchemeDesignator="99VET", CodeMeaning="Liver")]
    ds.ReferencedPerformedProcedureStepSequence = [
        item(ReferencedSOPClassUID="1.2.840.10008.3.1.2.3.3", ReferencedSOPInstanceUID=ROOT + ".77")]
    ds.ReferencedStudySequence = [
        item(ReferencedSOPClassUID="1.2.840.10008.3.1.2.3.1", ReferencedSOPInstanceUID=ROOT + ".78")]


def write(folder):
    os.makedirs(os.path.join(folder, "IMAGES"), exist_ok=True)
    for number, (file, *fields) in enumerate(INSTANCES, start=1):
        instance(number, *fields).save_as(os.path.join(folder, "IMAGES", file), write_like_original=False)


def rows(dicomdir):
    images, others = [], []
    for record in FileSet(dicomdir):
        kind = record.node.record_type
        if kind != "IMAGE":
            others.append("# %s" % kind)
            continue
        file_id = record.ReferencedFileID
        file_id = "\\".join(file_id) if isinstance(file_id, (list, pydicom.multival.MultiValue)) else str(file_id)
        images.append("|".join([
            str(record.PatientID), str(record.StudyInstanceUID), str(record.SeriesInstanceUID),
            str(int(record.InstanceNumber)), str(record.ReferencedSOPInstanceUIDInFile), file_id]))
    for line in sorted(images) + sorted(others):
        print(line)


def split_series(dicomdir):
    ds = pydicom.dcmread(dicomdir)
    records = list(ds.DirectoryRecordSequence)
    for at, record in enumerate(records):
        if record.DirectoryRecordType != "SERIES":
            continue
        images = [i for i in range(at + 1, len(records)) if records[i].DirectoryRecordType == "IMAGE"]
        following = [i for i in images if all(records[j].DirectoryRecordType == "IMAGE" for j in range(at + 1, i + 1))]
        if len(following) < 2:
            continue
        records.insert(following[0] + 1, copy.deepcopy(record))
        ds.DirectoryRecordSequence = records
        ds.save_as(dicomdir)
        return 0
    return 1


def main(argv):
    if len(argv) == 3 and argv[1] == "write":
        write(argv[2])
        return 0
    if len(argv) == 3 and argv[1] == "split-series":
        return split_series(argv[2])
    if len(argv) == 3 and argv[1] == "rows":
        rows(argv[2])
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
