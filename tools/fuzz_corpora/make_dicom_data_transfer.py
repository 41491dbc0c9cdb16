#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_dicom_data_transfer into
fuzz/corpus/dicom_data_transfer/ (or the folder given): DICOM data sets
written by pydicom without preamble or meta information, in explicit and
implicit little endian: texts of every kind, numbers (US, UL, SS, SL, FL, FD),
attribute tags, OB and OW values, a nested sequence and a small picture; and
damaged ones: a length past the end, an odd-length OW value and a sequence
that never ends."""
import os
import struct
import sys

from pydicom.dataset import Dataset
from pydicom.filebase import DicomBytesIO
from pydicom.filewriter import write_dataset
from pydicom.sequence import Sequence

here = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "fuzz", "corpus", "dicom_data_transfer")
os.makedirs(here, exist_ok=True)


def encode(ds, implicit):
    out = DicomBytesIO()
    out.is_little_endian = True
    out.is_implicit_VR = implicit
    write_dataset(out, ds)
    return out.getvalue()


def every_kind():
    ds = Dataset()
    ds.SOPClassUID = "1.2.840.10008.5.1.4.1.1.6.1"
    ds.SOPInstanceUID = "1.2.826.0.1.3680043.2.1125.9.1"
    ds.StudyDate = "20240105"
    ds.StudyTime = "101010"
    ds.Modality = "US"
    ds.PatientName = "Rex^Dog"
    ds.PatientID = "PID0001"
    ds.PatientWeight = "12.5"
    ds.InstanceNumber = "3"
    ds.add_new(0x00281050, "DS", ["40", "60"])
    ds.Rows = 4
    ds.Columns = 4
    ds.add_new(0x00186018, "UL", 7)
    ds.add_new(0x00186020, "SL", -3)
    ds.add_new(0x00186022, "SL", 5)
    ds.add_new(0x0018602C, "FD", 0.025)
    ds.add_new(0x00280034, "IS", ["1", "1"])
    ds.add_new(0x00280009, "AT", [0x00181063, 0x00181065])
    ds.add_new(0x0018602E, "FD", [0.5, -0.25])
    ds.add_new(0x00540500, "FL", 1.5)
    ds.add_new(0x00091010, "OB", b"\x01\x02\x03\x04")
    ds.add_new(0x00281201, "OW", struct.pack("<3H", 1, 256, 65535))
    region = Dataset()
    region.RegionSpatialFormat = 1
    region.RegionDataType = 1
    region.RegionFlags = 2
    region.RegionLocationMinX0 = 10
    region.RegionLocationMinY0 = 20
    region.RegionLocationMaxX1 = 300
    region.RegionLocationMaxY1 = 400
    region.PhysicalDeltaX = 0.01
    region.PhysicalDeltaY = 0.01
    code = Dataset()
    code.CodeValue = "110513"
    code.CodingSchemeDesignator = "DCM"
    code.CodeMeaning = "Discontinued"
    region.add_new(0x00409096, "SQ", Sequence([code]))
    ds.SequenceOfUltrasoundRegions = Sequence([region, Dataset()])
    return ds


def picture(bits):
    ds = Dataset()
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.Rows = 2
    ds.Columns = 3
    ds.BitsAllocated = bits
    ds.BitsStored = bits
    ds.HighBit = bits - 1
    ds.PixelRepresentation = 0
    count = 6
    ds.PixelData = bytes(range(count)) if bits == 8 else struct.pack("<6H", *range(0, 6000, 1000))
    return ds


seeds = {
    "every_kind_explicit": encode(every_kind(), False),
    "every_kind_implicit": encode(every_kind(), True),
    "picture8_explicit": encode(picture(8), False),
    "picture16_implicit": encode(picture(16), True),
}
good = seeds["every_kind_explicit"]
# Damaged: a length word past the end, an odd OW value, an endless sequence.
seeds["length_past_end"] = good[:8] + struct.pack("<H", 0xFFF0) + good[10:40]
seeds["odd_ow"] = struct.pack("<HH2sHI", 0x0028, 0x1201, b"OW", 0, 3) + b"\x01\x02\x03"
seeds["endless_sequence"] = (struct.pack("<HH2sHI", 0x0018, 0x6011, b"SQ", 0, 0xFFFFFFFF) +
                             struct.pack("<HHI", 0xFFFE, 0xE000, 0xFFFFFFFF) + encode(picture(8), False)[:30])
for name, data in seeds.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)
