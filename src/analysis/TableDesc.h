#pragma once

/// The description of a data file. The machine holds it through its first base.
class CTableDesc {
public:
    CTableDesc();
};
