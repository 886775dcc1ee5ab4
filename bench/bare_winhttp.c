/* The floor of the updater's check: one WinHTTP GET of the address on the
   command line, its body read to the end and dropped. Exit code 0 when the
   server answered 200. */
#include <windows.h>
#include <winhttp.h>

int WINAPI wWinMain(HINSTANCE inst, HINSTANCE prev, PWSTR cmd, int show) {
    (void)inst;
    (void)prev;
    (void)show;
    wchar_t host[256], path[2048];
    URL_COMPONENTSW parts = {0};
    parts.dwStructSize = sizeof parts;
    /* With buffers given, and their sizes in characters, WinHttpCrackUrl copies the host and the
       path into them. An address it can't split, or a part too long for its buffer, ends the
       program with 2. */
    parts.lpszHostName = host;
    parts.dwHostNameLength = 256;
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = 2048;
    if (!WinHttpCrackUrl(cmd, 0, 0, &parts)) return 2;
    /* The final 0 leaves the session synchronous: each call below returns when its step is done,
       so no callback is needed. */
    HINTERNET session =
        WinHttpOpen(L"bare", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
    /* A failed step leaves NULL, which passes down to request and skips the exchange. */
    HINTERNET connection = session ? WinHttpConnect(session, host, parts.nPort, 0) : NULL;
    HINTERNET request =
        connection
            ? WinHttpOpenRequest(connection, L"GET", path, NULL, WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                 parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0)
            : NULL;
    /* status stays 0 when sending or receiving fails, so the exit code is then 1, as it is for a
       404. */
    DWORD status = 0, size = sizeof status;
    if (request && WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) &&
        WinHttpReceiveResponse(request, NULL)) {
        /* The number flag has the status written as a DWORD instead of text. */
        WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                            WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX);
        char buffer[8192];
        for (DWORD got; WinHttpReadData(request, buffer, sizeof buffer, &got) && got > 0;) {
        }
    }
    if (request) WinHttpCloseHandle(request);
    if (connection) WinHttpCloseHandle(connection);
    if (session) WinHttpCloseHandle(session);
    return status == 200 ? 0 : 1;
}
