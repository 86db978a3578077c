#pragma once

/// The process-wide table of item types.
class CRZDInfoRubrique {
public:
    static void s_Term();
};
