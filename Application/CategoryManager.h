#pragma once
// CCategoryManager: the categories and their overrides ("categories.ini"). It is not built yet: it exists so that start-up and shutdown keep their order.

class CCategoryManager
{
public:
    CCategoryManager();
    ~CCategoryManager();
};
