#pragma once

/// The description of an item or a key. The machine holds it through its first base.
class CItem {
public:
    CItem();
};
