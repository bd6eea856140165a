#pragma once

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include <cstdint>
#include <vector>

namespace velor::dcmacc {

// Reads a file's bytes into `file` as loadFile reads the file, but in steps that keep every
// sequence and item the toolkit makes owned by `file` while the toolkit can still throw.
//
// The toolkit makes an element, reads it, and only then files it in its item, so whatever it
// throws from inside a sequence (it does on a directory record it cannot read) would lose the
// sequence and everything it read below it. A step ends right after an item header (`ends`, in
// file order, from the scan: FileLayout::stepEnds), so the read of a sequence pauses before the
// content of its items is read: the toolkit files the sequence and the item where they belong
// first, and an exception leaves nothing that `file` does not free. It pauses only where it
// asks how many bytes it may read at once (tags, lengths, item headers); values and the bytes
// it peeks at read as from the file. The bytes outlive `file`'s values, long ones being loaded
// from them later. `delivered`, when given, receives how many bytes the toolkit took from the
// stream (a byte it put back and read again counts twice).
OFCondition ReadFileInSteps(DcmFileFormat& file, const std::vector<uint8_t>& bytes,
                            const std::vector<int64_t>& ends, uint64_t* delivered = nullptr);

} // namespace velor::dcmacc
