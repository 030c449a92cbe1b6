/*
 * Creates the CurlLibrary on the first request under std::call_once; concurrent callers wait for
 * that one attempt and share its result.
 */
#include "net/CurlLoader.h"

#include "net/CurlLibrary.h"

CurlLoader::CurlLoader()
    : CurlLoader(NIMBREL_CURL_LIBRARY)
{ }

CurlLoader::CurlLoader(std::string fileName)
    : m_fileName(std::move(fileName))
{ }

CurlLoader::~CurlLoader() = default;

const CurlLibrary& CurlLoader::library() const
{
    std::call_once(m_loaded, [this] { m_library = std::make_unique<CurlLibrary>(m_fileName); });
    return *m_library;
}
