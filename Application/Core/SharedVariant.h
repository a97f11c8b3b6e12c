#pragma once
// A variant's value held by reference: the data of a wxVariant, shared with the variant it was
// taken from (as a copy of that variant would share it), without the variant's name, which
// takes most of a wxVariant's 64 bytes. For values that many records hold, each one of a few
// (a task list's group values). Not thread-safe, as wxVariant is not.

#include <wx/variant.h>

class CSharedVariant
{
public:
    CSharedVariant() = default;
    // Not explicit: it stands in for the variant wherever one is assigned or handed on.
    CSharedVariant(const wxVariant& value)
        : m_Data(value.GetData())
    {
        if (m_Data)
            m_Data->IncRef();
    }
    CSharedVariant(const CSharedVariant& other)
        : m_Data(other.m_Data)
    {
        if (m_Data)
            m_Data->IncRef();
    }
    CSharedVariant& operator=(const CSharedVariant& other)
    {
        Hold(other.m_Data);
        return *this;
    }
    CSharedVariant& operator=(const wxVariant& value)
    {
        Hold(value.GetData());
        return *this;
    }
    ~CSharedVariant() { MakeNull(); }

    // A variant with the value (sharing its data).
    wxVariant Get() const
    {
        wxVariant value;
        if (m_Data)
        {
            m_Data->IncRef();
            value.SetData(m_Data);   // takes the reference over
        }
        return value;
    }
    operator wxVariant() const { return Get(); }

    bool IsNull() const { return !m_Data; }
    void MakeNull()
    {
        if (m_Data)
            m_Data->DecRef();
        m_Data = nullptr;
    }
    wxVariantData* GetData() const { return m_Data; }
    wxString GetType() const { return m_Data ? m_Data->GetType() : wxString(wxS("null")); }
    wxString GetString() const { return Get().GetString(); }
    wxString MakeString() const { return Get().MakeString(); }
    bool operator==(const wxVariant& value) const { return Get() == value; }

private:
    void Hold(wxVariantData* data)
    {
        if (data)
            data->IncRef();
        MakeNull();
        m_Data = data;
    }
    wxVariantData* m_Data = nullptr;
};
