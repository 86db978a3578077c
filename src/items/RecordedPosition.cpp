// The life of a saved position. What it does with its data access is in the access layer.
#include "items/RecordedPosition.h"

#include "access/FilterProperty.h"
#include "access/QueryRecCount.h"
#include "host/SQLFilter.h"
#include "items/Record.h"

CRecordedPosition::CRecordedPosition() = default;

CRecordedPosition::~CRecordedPosition() {
    if (!m_piFilter) return;
    if (m_nCopyCount == 0 && m_nFilterPosition >= 0) m_piFilter->FreePosition(m_nFilterPosition);
    m_piFilter->dwRelease();
}
