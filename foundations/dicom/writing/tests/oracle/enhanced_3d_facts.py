"""Checks an enhanced X-ray 3-D craniofacial image written by the file adapter with pydicom.

Usage: enhanced_3d_facts.py <file> <raw pixel file> <frame count>

The raw pixel file holds the source samples of every frame, little-endian, one frame after the
other. The values checked are those the writing test puts into the rows.

Prints one line per failed check and exits 1 when any failed.
"""
import sys

import numpy
import pydicom


def main():
    path, raw_path, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
    failures = []
    ds = pydicom.dcmread(path)

    def check(name, condition):
        if not condition:
            failures.append(name)

    def first(item, keyword):
        sequence = item.get(keyword)
        return sequence[0] if sequence else None

    check("sop class", ds.SOPClassUID == "1.2.840.10008.5.1.4.1.1.13.1.2")
    check("frames %r" % ds.get("NumberOfFrames"), int(ds.get("NumberOfFrames", 0)) == count)
    check("image type", list(ds.ImageType) == ["DERIVED", "PRIMARY", "VOLUME", "NONE"])
    check("volume attributes", (ds.PixelPresentation, ds.VolumetricProperties,
                                ds.VolumeBasedCalculationTechnique, ds.ContentQualification) ==
          ("MONOCHROME", "VOLUME", "NONE", "PRODUCT"))
    check("representative frame", ds.RepresentativeFrameNumber == (count + 1) // 2)
    # The windows and the rescale are in the functional groups only.
    for keyword in ("WindowCenter", "WindowWidth", "VOILUTFunction", "RescaleIntercept",
                    "RescaleSlope", "RescaleType"):
        check("root " + keyword, keyword not in ds)

    shared = first(ds, "SharedFunctionalGroupsSequence")
    check("shared item", shared is not None)
    if shared is not None:
        measures = first(shared, "PixelMeasuresSequence")
        check("pixel measures", measures is not None and
              [float(v) for v in measures.PixelSpacing] == [0.2, 0.25] and
              float(measures.SliceThickness) == 0.3)
        orientation = first(shared, "PlaneOrientationSequence")
        check("plane orientation", orientation is not None and
              [float(v) for v in orientation.ImageOrientationPatient] == [1, 0, 0, 0, 1, 0])
        anatomy = first(shared, "FrameAnatomySequence")
        check("frame anatomy", anatomy is not None and anatomy.FrameLaterality == "U" and
              anatomy.AnatomicRegionSequence[0].CodeValue == "661005" and
              anatomy.AnatomicRegionSequence[0].CodingSchemeDesignator == "SCT")
        voi = first(shared, "FrameVOILUTSequence")
        check("frame voi lut", voi is not None and float(voi.WindowCenter) == 2048 and
              float(voi.WindowWidth) == 4096)
        transformation = first(shared, "PixelValueTransformationSequence")
        check("pixel value transformation", transformation is not None and
              float(transformation.RescaleIntercept) == 0 and
              float(transformation.RescaleSlope) == 1 and transformation.RescaleType == "US")
        frame_type = first(shared, "XRay3DFrameTypeSequence")
        check("frame type", frame_type is not None and
              list(frame_type.FrameType) == ["DERIVED", "PRIMARY", "VOLUME", "NONE"] and
              frame_type.VolumetricProperties == "VOLUME")

    per_frame = ds.get("PerFrameFunctionalGroupsSequence") or []
    check("per-frame items %d" % len(per_frame), len(per_frame) == count)
    for number, item in enumerate(per_frame):
        content = first(item, "FrameContentSequence")
        check("frame content %d" % number,
              content is not None and content.FrameComments == "Slice %d" % (number + 1))
        position = first(item, "PlanePositionSequence")
        check("plane position %d" % number, position is not None and
              [float(v) for v in position.ImagePositionPatient] == [0, 0, 0.3 * number])

    reconstruction = first(ds, "XRay3DReconstructionSequence")
    check("reconstruction", reconstruction is not None and
          reconstruction.ApplicationName == "Recon" and
          reconstruction.AlgorithmType == "FILTER_BACK_PROJ" and
          list(map(int, numpy.atleast_1d(reconstruction.AcquisitionIndex))) == [1])
    acquisition = first(ds, "XRay3DAcquisitionSequence")
    check("acquisition", acquisition is not None and float(acquisition.KVP) == 90 and
          float(acquisition.XRayTubeCurrentInmA) == 8 and
          float(acquisition.ExposureTimeInms) == 12000)
    if acquisition is not None:
        creator = acquisition.get((0x0009, 0x0011))
        program = acquisition.get((0x0009, 0x1121))
        check("acquisition private block", creator is not None and creator.value == "SOLVEX" and
              program is not None)

    # pydicom gives a single frame without its frame axis.
    expected = numpy.fromfile(raw_path, dtype="<u2").reshape(count, ds.Rows, ds.Columns)
    check("pixels", numpy.array_equal(ds.pixel_array.reshape(count, ds.Rows, ds.Columns),
                                      expected))

    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
