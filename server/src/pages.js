'use strict';
// The small HTML pages behind the links of verification and reset mails.

const HTML = 'text/html; charset=utf-8';

function escape(text) {
  return String(text).replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[c]);
}

function page(title, body) {
  return `<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">
<title>${escape(title)} · Habitaro</title>
<style>body{font-family:system-ui,sans-serif;max-width:28rem;margin:4rem auto;padding:0 1rem;color:#2b2118}
h1{font-size:1.4rem}input,button{font:inherit;padding:.5rem;width:100%;box-sizing:border-box;margin:.3rem 0}
.error{color:#b3261e}</style></head>
<body><h1>${escape(title)}</h1>
${body}
</body></html>
`;
}

const verified = () => page('Account verified', '<p>Your e-mail address is confirmed. You can now sign in to the Habitaro app.</p>');
const verifyInvalid = () => page('Link not valid', '<p>This verification link is invalid, expired or was already used.</p>');
const resetInvalid = () => page('Link not valid', '<p>This reset link is invalid, expired or was already used. Ask for a new one in the app.</p>');
const resetDone = () => page('Password changed', '<p>Your new password is set. Sign in to the Habitaro app with it.</p>');

function resetForm(token, problems) {
  const errors = problems.map((p) => `<p class="error">${escape(p.message)}</p>`).join('\n');
  return page(
    'Choose a new password',
    `${errors}
<form method="post" action="reset">
<input type="hidden" name="token" value="${escape(token)}">
<label>New password <input type="password" name="password" minlength="6" required autocomplete="new-password"></label>
<button type="submit">Set password</button>
</form>`,
  );
}

module.exports = { HTML, verified, verifyInvalid, resetInvalid, resetDone, resetForm };
