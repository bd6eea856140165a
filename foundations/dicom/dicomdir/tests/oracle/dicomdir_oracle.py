"""What pydicom makes of DICOMDIRs and of the folders they describe, for the DICOMDIR adapter.

rows DICOMDIR       one line per instance of pydicom's FileSet (the patient, study, series and
                    image values joined by "|"), sorted; a DICOMDIR that FileSet refuses is walked
                    through the data set's own patient records instead
records DICOMDIR    the directory records in sequence order, without the offsets that link them
fixtures FOLDER     intra-oral images that every profile takes, and a CT and an MR image
"""
import os
import shutil
import sys

import pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.fileset import FileSet
from pydicom.uid import ExplicitVRLittleEndian

TEST_FILES = os.path.join(os.path.dirname(pydicom.__file__), "data", "test_files")
OFFSET_TAGS = {0x00041400, 0x00041420, 0x00041200, 0x00041202}


def text(record, keyword):
    value = record.get(keyword)
    if value is None:
        return ""
    if isinstance(value, pydicom.multival.MultiValue):
        return "\\".join(str(v) for v in value)
    return str(value)


def line(root, patient, study, series, image):
    file_id = image.get("ReferencedFileID")
    if file_id is None:
        path = ""
    else:
        parts = [file_id] if isinstance(file_id, str) else list(file_id)
        path = "/".join(parts)
    values = [
        text(patient, "PatientID"), text(patient, "PatientName"),
        text(patient, "PatientBirthDate"), text(patient, "PatientSex"),
        text(study, "StudyInstanceUID"), text(study, "StudyDate"), text(study, "StudyTime")[:6],
        text(study, "StudyID"), text(study, "AccessionNumber"), text(study, "StudyDescription"),
        text(series, "Modality"), text(series, "SeriesInstanceUID"), text(series, "SeriesNumber"),
        text(series, "SeriesDescription"),
        text(image, "ReferencedSOPClassUIDInFile"), text(image, "ReferencedSOPInstanceUIDInFile"),
        text(image, "ReferencedTransferSyntaxUIDInFile"), text(image, "InstanceNumber") or "0",
        path,
    ]
    return "|".join(values)


def rows(path):
    ds = pydicom.dcmread(path)
    out = []
    try:
        fs = FileSet(ds)
        for instance in fs:
            image = instance.node
            series = image.parent
            study = series.parent
            patient = study.parent
            out.append(line(fs.path, patient._record, study._record, series._record,
                            image._record))
    except ValueError:
        for patient in ds.patient_records:
            for study in patient.children:
                for series in study.children:
                    for image in series.children:
                        out.append(line(None, patient, study, series, image))
    for entry in sorted(out):
        print(entry)


def dump(dataset, indent):
    for elem in dataset:
        if elem.tag in OFFSET_TAGS or elem.tag.element == 0:
            continue
        if elem.VR == "SQ":
            print("%s%s SQ %d" % (indent, elem.tag, len(elem.value)))
            for item in elem.value:
                dump(item, indent + "  ")
        elif elem.VR in ("OB", "OW", "UN"):
            print("%s%s %s %d bytes" % (indent, elem.tag, elem.VR, len(elem.value)))
        else:
            print("%s%s %s %s" % (indent, elem.tag, elem.VR, elem.value))


def records(path):
    ds = pydicom.dcmread(path)
    print("FileSetID", ds.get("FileSetID", ""))
    for record in ds.DirectoryRecordSequence:
        print("--")
        dump(record, "")


def intraoral(path, patient_id, name, uid_tail):
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.1.3"
    meta.MediaStorageSOPInstanceUID = "1.2.826.0.1.3680043.9.7133.3." + uid_tail
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds = Dataset()
    ds.file_meta = meta
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    ds.SOPClassUID = meta.MediaStorageSOPClassUID
    ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
    ds.ImageType = ["ORIGINAL", "PRIMARY"]
    ds.StudyDate = "20240102"
    ds.StudyTime = "101112"
    ds.AccessionNumber = "A" + uid_tail
    ds.Modality = "IO"
    ds.PresentationIntentType = "FOR PRESENTATION"
    ds.Manufacturer = "Velor"
    ds.InstitutionName = "Clinic"
    ds.ManufacturerModelName = "Sensor"
    ds.DetectorID = "D1"
    ds.DetectorManufacturerName = "Velor"
    ds.DetectorManufacturerModelName = "Sensor"
    ds.ReferringPhysicianName = ""
    ds.StudyDescription = "Bitewing"
    ds.SeriesDescription = "Left"
    ds.PatientName = name
    ds.PatientID = patient_id
    ds.PatientBirthDate = "19700203"
    ds.PatientSex = "F"
    ds.StudyInstanceUID = "1.2.826.0.1.3680043.9.7133.1." + uid_tail
    ds.SeriesInstanceUID = "1.2.826.0.1.3680043.9.7133.2." + uid_tail
    ds.StudyID = "S" + uid_tail
    ds.SeriesNumber = 1
    ds.InstanceNumber = 1
    ds.PatientOrientation = ["A", "R"]
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.Rows = 16
    ds.Columns = 16
    ds.BitsAllocated = 16
    ds.BitsStored = 12
    ds.HighBit = 11
    ds.PixelRepresentation = 0
    ds.PixelData = bytes(range(256)) * 2
    ds.save_as(path, write_like_original=False)


def fixtures(folder):
    images = os.path.join(folder, "IMAGES")
    os.makedirs(images, exist_ok=True)
    intraoral(os.path.join(images, "IO000001"), "P1", "Smith^Anna", "1")
    intraoral(os.path.join(images, "IO000002"), "P2", "Jones^Bea", "2")
    shutil.copy(os.path.join(TEST_FILES, "CT_small.dcm"), os.path.join(images, "CT000001"))
    shutil.copy(os.path.join(TEST_FILES, "MR_small.dcm"), os.path.join(images, "MR000001"))


if __name__ == "__main__":
    globals()[sys.argv[1]](*sys.argv[2:])
