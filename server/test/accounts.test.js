'use strict';
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const h = require('../test_support/harness');

const codes = (errors) => Object.fromEntries(Object.entries(errors).map(([field, list]) => [field, list.map((e) => e.code)]));
const register = (server, { email, username = email, password1, password2 = password1 }) =>
  h.graphql(
    server,
    `mutation registerQuery { register(password1: ${h.str(password1)}, password2: ${h.str(password2)}, fullName: "Amina Idrissi", email: ${h.str(email)}, phone: "+212 600 000 000", username: ${h.str(username)}) { success errors } }`,
  ).then((r) => r.json.data.register);
const refresh = (server, token) =>
  h.graphql(server, `mutation updateToken { refreshToken(refreshToken: ${h.str(token)}) { token refreshToken success errors payload } }`)
    .then((r) => r.json.data.refreshToken);
const me = (server, token) => h.graphql(server, 'query myStoresQuery { me { pk email storeSet { id } } }', { token });

describe('accounts', () => {
  let server;
  before(async () => {
    server = await h.startServer();
  });
  after(() => server.stop());

  it('signs in with e-mail and password and refuses bad credentials', async () => {
    const guest = await h.signIn(server, h.GUEST);
    assert.equal(guest.success, true);
    assert.equal(guest.errors, null);
    assert.equal(guest.token.split('.').length, 3);
    assert.ok(guest.refreshToken.length >= 32);
    assert.equal(typeof guest.user.pk, 'number');
    assert.equal(guest.user.email, h.GUEST.email);

    const invalid = { nonFieldErrors: [{ message: 'Please, enter valid credentials.', code: 'invalid_credentials' }] };
    for (const credentials of [
      { email: 'nobody@habitaro.app', password: h.GUEST.password },
      { email: h.GUEST.email, password: 'Gu3stHabit4R' },
      { email: h.GUEST.email, password: '' },
    ]) {
      const result = await h.signIn(server, credentials);
      assert.deepEqual(result, { success: false, errors: invalid, token: null, refreshToken: null, user: null }, JSON.stringify(credentials));
    }
  });

  it('lets the client sign in while it still sends a stale token', async () => {
    const res = await h.graphql(
      server,
      `mutation loginQuery { tokenAuth(password: ${h.str(h.SELLER.password)}, email: ${h.str(h.SELLER.email)}) { success user { email } } }`,
      { token: 'not.a.token' },
    );
    assert.deepEqual(res.json.data.tokenAuth, { success: true, user: { email: h.SELLER.email } });
  });

  it('answers me only with a valid token', async () => {
    const anonymous = await me(server);
    assert.equal(anonymous.status, 200);
    assert.equal(anonymous.json.data.me, null);
    assert.equal(anonymous.json.errors[0].message, 'Authentication required');
    const forged = await me(server, `${(await h.signIn(server, h.GUEST)).token}x`);
    assert.equal(forged.json.data.me, null);
    const seller = await h.signIn(server, h.SELLER);
    const own = await me(server, seller.token);
    assert.equal(own.json.data.me.pk, seller.user.pk);
    assert.ok(own.json.data.me.storeSet.length >= 8);
  });

  it('rejects bad registrations field by field', async () => {
    const cases = [
      [{ email: 'a1@example.com', password1: 'Abcdefgh1', password2: 'Abcdefgh2' }, { password2: ['password_mismatch'] }],
      [{ email: 'a2@example.com', password1: 'Ab1' }, { password2: ['password_too_short'] }],
      [{ email: 'a3@example.com', password1: '12345' }, { password2: ['password_too_short', 'password_entirely_numeric'] }],
      [{ email: 'a6@example.com', password1: 'Abcd5' }, { password2: ['password_too_short'] }],
      [{ email: 'a4@example.com', password1: '123456789' }, { password2: ['password_entirely_numeric'] }],
      [{ email: 'not-an-address', password1: 'Abcdefgh1' }, { email: ['invalid'] }],
      [{ email: h.GUEST.email, password1: 'Abcdefgh1' }, { email: ['unique'], username: ['unique'] }],
    ];
    for (const [input, expected] of cases) {
      const result = await register(server, input);
      assert.equal(result.success, false, JSON.stringify(input));
      assert.deepEqual(codes(result.errors), expected, JSON.stringify(input));
    }
    const mismatch = await register(server, { email: 'a5@example.com', password1: 'Abcdefgh1', password2: 'x' });
    assert.equal(mismatch.errors.password2[0].message, 'The two password fields didn’t match.');
    const taken = await register(server, { email: h.GUEST.email, password1: 'Abcdefgh1' });
    assert.equal(taken.errors.username[0].message, 'A user with that username already exists.');
    assert.equal(h.mails(server, 'a1@example.com', 'verify').length, 0);
  });

  it('accepts the passwords the app lets through: six characters and more', async () => {
    // Counted in UTF-16 units, as the app counts them: six accented letters are six.
    for (const password of ['Abc12x', 'Abc123x', 'éàèùâç']) {
      const result = await register(server, { email: `len${password.length}-${password.charCodeAt(0)}@example.com`, password1: password });
      assert.deepEqual(result, { success: true, errors: null }, password);
    }
  });

  it('reports two sign-ups that race for one address against the address', async () => {
    // Both pass the checks before either is stored (the password hashing lies between), so the
    // unique index decides; the loser is told which field clashed.
    const email = 'race@example.com';
    const results = await Promise.all([
      register(server, { email, username: 'race-one', password1: 'Abcdefgh1' }),
      register(server, { email, username: 'race-two', password1: 'Abcdefgh1' }),
    ]);
    assert.deepEqual(results.map((r) => r.success).sort(), [false, true]);
    const lost = results.find((r) => !r.success);
    assert.deepEqual(lost.errors, { email: [{ message: 'A user with that email already exists.', code: 'unique' }] });
  });

  it('verifies a new account through the link in its mail', async () => {
    const email = 'new.customer@example.com';
    const password = 'Casa-2024-blanca';
    assert.deepEqual(await register(server, { email, password1: password }), { success: true, errors: null });
    const [mail] = h.mails(server, email, 'verify');
    assert.match(mail, /^Subject: .+$/m);

    const before = await h.signIn(server, { email, password });
    assert.deepEqual(before.errors, { nonFieldErrors: [{ message: 'Please verify your account.', code: 'not_verified' }] });
    assert.equal(before.token, null);

    const link = h.mailLink(server, email, 'verify');
    const page = await h.request(link);
    assert.equal(page.status, 200);
    assert.match(page.headers['content-type'], /^text\/html/);
    assert.equal((await h.signIn(server, { email, password })).success, true);
    assert.equal((await h.request(link)).status, 400, 'a verification link works once');
    assert.equal((await h.request(`${server.base}/verify?token=forged`)).status, 400);
  });

  it('resets a password through a single-use mail link', async () => {
    const email = 'forgetful@example.com';
    const signedIn = await h.createVerifiedUser(server, email, 'First-pass-1');
    const ask = (address) =>
      h.graphql(server, `mutation sendPasswordResetEmail { sendPasswordResetEmail(email: ${h.str(address)}) { success errors } }`)
        .then((r) => r.json.data.sendPasswordResetEmail);

    assert.deepEqual(await ask('stranger@example.com'), { success: true, errors: null });
    assert.equal(h.mails(server, 'stranger@example.com', 'reset').length, 0);
    assert.equal((await ask('no address')).success, false);
    assert.deepEqual(await ask(email), { success: true, errors: null });

    const link = h.mailLink(server, email, 'reset');
    const form = await h.request(link);
    assert.equal(form.status, 200);
    assert.match(form.text, /<form method="post"/);
    const token = new URL(link).searchParams.get('token');
    const post = (password) =>
      h.request(`${server.base}/reset`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
        body: new URLSearchParams({ token, password }).toString(),
      });

    const weak = await post('12345');
    assert.equal(weak.status, 400);
    assert.match(weak.text, /too short/);
    assert.equal((await post('Second-pass-2')).status, 200);
    assert.equal((await post('Third-pass-3')).status, 400, 'a reset link works once');

    assert.equal((await h.signIn(server, { email, password: 'First-pass-1' })).success, false);
    assert.equal((await h.signIn(server, { email, password: 'Second-pass-2' })).success, true);
    assert.equal((await refresh(server, signedIn.refreshToken)).success, false, 'a reset ends the old sessions');
  });

  it('rotates refresh tokens and refuses a used one', async () => {
    const first = await h.signIn(server, h.GUEST);
    const second = await refresh(server, first.refreshToken);
    assert.equal(second.success, true);
    assert.notEqual(second.refreshToken, first.refreshToken);
    assert.equal(second.payload.email, h.GUEST.email);
    assert.equal((await me(server, second.token)).json.data.me.pk, first.user.pk);

    const invalid = { success: false, token: null, refreshToken: null, payload: null, errors: { nonFieldErrors: [{ message: 'Invalid token', code: 'invalid_token' }] } };
    assert.deepEqual(await refresh(server, first.refreshToken), invalid);
    assert.deepEqual(await refresh(server, 'none'), invalid);
    assert.equal((await refresh(server, second.refreshToken)).success, true);
  });
});

describe('access token lifetime and signing secret', () => {
  it('expires access tokens, keeps them valid across restarts and refuses another database’s', async () => {
    // Five seconds leave room for the restart below on a slow machine.
    const [first, other] = await Promise.all([h.startServer(['--token-lifetime', '5']), h.startServer()]);
    try {
      const session = await h.signIn(first, h.GUEST);
      assert.equal((await me(first, session.token)).json.data.me.pk, session.user.pk);

      await first.stop({ keep: true });
      const again = await h.startServer(['--token-lifetime', '5'], {}, first.dir);
      try {
        assert.equal((await me(again, session.token)).json.data.me.pk, session.user.pk, 'same database, same secret');
        assert.equal((await me(other, session.token)).json.data.me, null, 'another database signs differently');

        await new Promise((resolve) => setTimeout(resolve, 5500));
        const expired = await me(again, session.token);
        assert.equal(expired.json.data.me, null);
        assert.equal(expired.json.errors[0].message, 'Authentication required');
        const renewed = await refresh(again, session.refreshToken);
        assert.equal((await me(again, renewed.token)).json.data.me.pk, session.user.pk);
      } finally {
        await again.stop();
      }
    } finally {
      await first.stop();
      await other.stop();
    }
  });
});
