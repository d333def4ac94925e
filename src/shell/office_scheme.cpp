/*
 * Passes an office URI and the page's origin to office_scheme_response and moves the parts of its
 * result into a SchemeAnswer.
 */
#include "shell/office_scheme.h"

#include "app/bridge/ipc_request.h"
#include "docs/office_scheme.h"

namespace tiru {

SchemeAnswer office_scheme_answer(const std::string& uri) {
  OfficeSchemeResponse response = office_scheme_response(uri, kPageOrigin);
  return {response.status, std::move(response.content_type), std::move(response.headers), std::move(response.body)};
}

}  // namespace tiru
