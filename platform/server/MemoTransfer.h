// The memos that travel with records, in both directions, in blocks no larger than a frame.
#pragma once

#include <cstdint>

class CDataAccess;
class CRecord;
class CSerialiseClientServeur;
struct stRequest;

/// Gives the local record the memos that the parts of a write bring, from `nFirst` on; the rest of a large memo is
/// asked of the client while the request is pending. A memo that comes without content keeps the file's.
void xReceiveMemos(stRequest& stCall, CDataAccess& clAccess, CRecord& clRecord, CSerialiseClientServeur& clParts,
                   int nFirst);
