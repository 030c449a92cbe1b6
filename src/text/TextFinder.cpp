/*
 * Answers each search from the remembered result while that result still lies at or after the new
 * start.
 */
#include "text/TextFinder.h"

size_t TextFinder::find(size_t from)
{
    if (m_searched && from >= m_from && (m_found == npos || m_found >= from))
        return m_found;
    m_searched = true;
    m_from = from;
    m_found = m_text.find(m_pattern, from);
    return m_found;
}
