#!/usr/bin/python3
"""DICOM files written by an independent writer (pydicom), and the checks of
what a storage server received from them.

  dicom_fixtures.py write FOLDER
      writes mono.dcm (8-bit MONOCHROME2), rgb.dcm (8-bit RGB) and
      cine.dcm (10-frame 8-bit MONOCHROME2) into FOLDER.
  dicom_fixtures.py compare FIXTURE RECEIVED [grey] [crop X Y W H]
      exit 0 when RECEIVED (a file, or the folder holding it) holds FIXTURE's instance with FIXTURE's pixels,
      turned to one sample per pixel (grey) and cropped as asked; the grey
      value of an RGB pixel is (299 R + 587 G + 114 B) // 1000. A colour
      image received as YBR_FULL holds the standard's transform of them.
"""
import os
import sys

import numpy as np
import pydicom
from pydicom.dataset import Dataset, FileDataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian, generate_uid

US_IMAGE = "1.2.840.10008.5.1.4.1.1.6.1"
US_MULTIFRAME = "1.2.840.10008.5.1.4.1.1.3.1"


def image(rows, columns, frames, samples):
    rng = np.random.default_rng(rows * 7 + columns * 3 + frames + samples)
    shape = (frames, rows, columns) if frames > 1 else (rows, columns)
    if samples == 3:
        shape = shape + (3,)
    # Noise over a ramp: nothing a coder could make up.
    pixels = rng.integers(0, 256, size=shape, dtype=np.uint16)
    ramp = np.arange(columns, dtype=np.uint16)
    pixels = ((pixels // 2 + (ramp[:, None] if samples == 3 else ramp)) % 256).astype(np.uint8)
    sop_class = US_MULTIFRAME if frames > 1 else US_IMAGE
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = sop_class
    meta.MediaStorageSOPInstanceUID = generate_uid()
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds = FileDataset(None, {}, file_meta=meta, preamble=b"\0" * 128)
    ds.SpecificCharacterSet = "ISO_IR 100"
    ds.ImageType = ["ORIGINAL", "PRIMARY", "ABDOMINAL", "0001"]
    ds.SOPClassUID = sop_class
    ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
    ds.StudyDate = ds.ContentDate = "20240101"
    ds.StudyTime = "102030"
    ds.ContentTime = "102031"
    ds.AccessionNumber = "ACC1"
    ds.Modality = "US"
    ds.Manufacturer = "VARNE"
    ds.ReferringPhysicianName = ""
    ds.PatientName = "REX^DOG"
    ds.PatientID = "PID0060"
    ds.PatientBirthDate = ""
    ds.PatientSex = "M"
    ds.StudyInstanceUID = generate_uid()
    ds.SeriesInstanceUID = generate_uid()
    ds.StudyID = "1"
    ds.SeriesNumber = "1"
    ds.InstanceNumber = "1"
    ds.PatientOrientation = ""
    ds.Laterality = ""
    ds.SamplesPerPixel = samples
    ds.PhotometricInterpretation = "RGB" if samples == 3 else "MONOCHROME2"
    if samples == 3:
        ds.PlanarConfiguration = 0
    if frames > 1:
        ds.FrameTime = "33.3"
        ds.NumberOfFrames = frames
        ds.FrameIncrementPointer = pydicom.tag.Tag(0x0018, 0x1063)
    ds.Rows = rows
    ds.Columns = columns
    ds.BitsAllocated = 8
    ds.BitsStored = 8
    ds.HighBit = 7
    ds.PixelRepresentation = 0
    ds.LossyImageCompression = "00"
    ds.PixelData = pixels.tobytes()
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    return ds


def write(folder):
    image(48, 64, 1, 1).save_as(folder + "/mono.dcm", write_like_original=False)
    image(40, 56, 1, 3).save_as(folder + "/rgb.dcm", write_like_original=False)
    image(32, 40, 10, 1).save_as(folder + "/cine.dcm", write_like_original=False)


def to_ybr_full(rgb):
    # The standard's RGB to YBR_FULL equations, rounded.
    r, g, b = (rgb[..., i].astype(np.float64) for i in range(3))
    y = 0.299 * r + 0.587 * g + 0.114 * b
    cb = -0.1687 * r - 0.3313 * g + 0.5 * b + 128
    cr = 0.5 * r - 0.4187 * g - 0.0813 * b + 128
    return np.clip(np.floor(np.stack([y, cb, cr], axis=-1) + 0.5), 0, 255).astype(np.uint32)


def expected_pixels(fixture, grey, crop):
    a = fixture.pixel_array.astype(np.uint32)
    if grey and fixture.SamplesPerPixel == 3:
        a = (299 * a[..., 0] + 587 * a[..., 1] + 114 * a[..., 2]) // 1000
    if crop:
        x, y, w, h = crop
        colour = fixture.SamplesPerPixel == 3 and not grey
        a = a[..., y:y + h, x:x + w, :] if colour else a[..., y:y + h, x:x + w]
    return a.astype(np.uint8)


def find_instance(folder, uid):
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        try:
            if pydicom.dcmread(path, stop_before_pixels=True).SOPInstanceUID == uid:
                return path
        except Exception:  # not DICOM: not the instance looked for
            pass
    return None


def compare(fixture_path, received_path, grey, crop):
    fixture = pydicom.dcmread(fixture_path)
    if os.path.isdir(received_path):
        found = find_instance(received_path, fixture.SOPInstanceUID)
        if not found:
            print("no file with instance " + fixture.SOPInstanceUID)
            return 1
        received_path = found
    received = pydicom.dcmread(received_path)
    problems = []
    for keyword in ("SOPClassUID", "SOPInstanceUID", "PatientName", "PatientID", "StudyInstanceUID",
                    "SeriesInstanceUID", "BitsAllocated"):
        if fixture.get(keyword) != received.get(keyword):
            problems.append("%s: %r, expected %r" % (keyword, received.get(keyword), fixture.get(keyword)))
    want = expected_pixels(fixture, grey, crop)
    got = received.pixel_array
    # A colour image coded as YBR_FULL holds the standard's transform of the
    # fixture's pixels.
    if received.get("PhotometricInterpretation") == "YBR_FULL" and fixture.SamplesPerPixel == 3 and not grey:
        want = to_ybr_full(want)
    if got.shape != want.shape:
        problems.append("pixels of shape %s, expected %s" % (got.shape, want.shape))
    elif not np.array_equal(got, want):
        problems.append("%d pixels differ" % int(np.count_nonzero(got != want)))
    if grey and received.PhotometricInterpretation != "MONOCHROME2":
        problems.append("photometric " + received.PhotometricInterpretation)
    for p in problems:
        print(p)
    return 1 if problems else 0


def main(argv):
    if len(argv) == 3 and argv[1] == "write":
        write(argv[2])
        return 0
    if len(argv) >= 4 and argv[1] == "compare":
        rest = argv[4:]
        grey = "grey" in rest
        crop = None
        if "crop" in rest:
            i = rest.index("crop")
            crop = tuple(int(v) for v in rest[i + 1:i + 5])
        return compare(argv[2], argv[3], grey, crop)
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
