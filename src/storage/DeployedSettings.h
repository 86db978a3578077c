// The section "CONNECT" of the execution parameters, through which an installation redirects a program's data files
// (docs/execution-parameters.md).
#pragma once

#include <string>
#include <vector>

#include "base/XStream.h"

class IParametreExecution;

struct stDeployedConnection {
    std::string sName;
    std::string sProvider;
    std::string sSource;  ///< with the port after a colon, when one is given
    std::string sDataBase;
    std::string sUser;
    std::string sPassword;
    std::string sExtendedInfo;
    eACCESS eAccess;
};

/// An empty text changes nothing.
struct stDeployedFile {
    std::string sName;
    std::string sConnection;
    std::string sDirectory;
    std::string sPhysicalName;
    std::string sPassword;
};

// Both leave out the entries that have no name.
std::vector<stDeployedConnection> astReadDeployedConnections(IParametreExecution& iParameters);
std::vector<stDeployedFile> astReadDeployedFiles(IParametreExecution& iParameters);
