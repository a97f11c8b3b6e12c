#pragma once
// CConfigValue<T>: a global setting with one value, read and written under its key in the
// group that the caller has made current (the settings object uses "GlobalSettings").
// There is no separate default: Init stores it as the value, and a read that finds no entry
// leaves the value as it is.

#include <wx/config.h>

#include "Application/Settings/ConfigBase.h"

template <typename T> class CConfigValue : public CConfigBase
{
public:
    using CConfigBase::Read;

    CConfigValue() = default;
    ~CConfigValue() = default;
    CConfigValue(const CConfigValue&) = delete;

    void Init(const wxString& strName, T value)
    {
        m_Name = strName;
        m_Value = value;
    }

    CConfigValue& operator=(const T& value)
    {
        m_Value = value;
        return *this;
    }
    operator T() const { return m_Value; }
    T& GetValue() { return m_Value; }
    const T& GetValue() const { return m_Value; }

    void Read() override
    {
        T value = m_Value;
        ReadValue(wxConfigBase::Get(), m_Name, value, m_Value);
        m_Value = value;
    }

    void Write() override { WriteValue(wxConfigBase::Get(), m_Name, m_Value); }

    const wxString& GetName() const override { return m_Name; }
    eConfigType GetType() const override { return TypeOf(m_Value); }
    wxString GetValueText() const override { return ValueToText(m_Value); }

private:
    T m_Value{};
    wxString m_Name;
};
