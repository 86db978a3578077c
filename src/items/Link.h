#pragma once

/// The description of a link between two files. The machine holds it through its first base.
class CLink {
public:
    CLink();
};
