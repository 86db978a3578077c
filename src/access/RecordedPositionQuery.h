// Saved positions in the results of queries.
#pragma once

#include "items/RecordedPosition.h"

// Each reader starts after the tag, and gives null when the form cannot be read.

class CRecordedPositionCartesian : public CRecordedPosition {
public:
    static CRecordedPositionCartesian* pDeserializeCS(CRZBuffer* pclBuffer, CVXClient* pclServer, uint32_t dwOptions,
                                                      void* pExtra);
};

class CRecordedPositionQuery : public CRecordedPosition {
public:
    static CRecordedPositionQuery* pDeserializeCS(CRZBuffer* pclBuffer, CVXClient* pclServer, uint32_t dwOptions,
                                                  void* pExtra);
};

class CRecordedPositionUnion : public CRecordedPosition {
public:
    static CRecordedPositionUnion* pDeserializeCS(CRZBuffer* pclBuffer, CVXClient* pclServer, uint32_t dwOptions,
                                                  void* pExtra);
};
