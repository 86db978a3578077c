// The links part of a creation request.
#pragma once

#include <cstdint>
#include <string>

class CSerialiseClientServeur;
class CServedContext;
struct stRequest;

/// Reads the links part of a creation, and the parts of its links after it, and gives the local context each link of
/// the created table that it does not know yet. Throws a CXError on a part that does not decode.
void xTakeCreationLinks(stRequest& stCall, const std::string& sDatabase, CServedContext& clContext,
                        const char* pszTable, CSerialiseClientServeur& clParts, int nLinksPart);
