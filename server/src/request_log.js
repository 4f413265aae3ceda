'use strict';
// One JSON line per GraphQL request, describing what arrived, for tests of the client.
const fs = require('fs');
const { Kind } = require('graphql');
const { sha256Hex } = require('./security');

// Arguments whose values are secrets: the log shows "***" and keeps only their digest.
const SECRET_ARGUMENTS = new Set(['password', 'password1', 'password2', 'refreshToken', 'token']);

/** The JSON form of a GraphQL value literal. */
function literal(node) {
  switch (node.kind) {
    case Kind.STRING:
    case Kind.ENUM:
      return node.value;
    case Kind.INT:
    case Kind.FLOAT:
      return Number(node.value);
    case Kind.BOOLEAN:
      return node.value;
    case Kind.NULL:
      return null;
    case Kind.LIST:
      return node.values.map(literal);
    case Kind.OBJECT:
      return Object.fromEntries(node.fields.map((f) => [f.name.value, literal(f.value)]));
    case Kind.VARIABLE:
      return { $var: node.name.value };
    default:
      return null;
  }
}

/** The operations of a parsed document: type, name, first root field and its arguments. */
function describeOperations(document) {
  const operations = [];
  for (const def of document.definitions) {
    if (def.kind !== Kind.OPERATION_DEFINITION) continue;
    const fields = def.selectionSet.selections.filter((s) => s.kind === Kind.FIELD);
    const root = fields[0];
    const entry = {
      type: def.operation,
      name: def.name ? def.name.value : null,
      rootField: root ? root.name.value : null,
      arguments: {},
      argumentsSha256: {},
    };
    if (fields.length > 1) entry.rootFields = fields.map((f) => f.name.value);
    for (const arg of root ? root.arguments : []) {
      const name = arg.name.value;
      const value = literal(arg.value);
      entry.arguments[name] = SECRET_ARGUMENTS.has(name) ? '***' : value;
      entry.argumentsSha256[name] = sha256Hex(JSON.stringify(value));
    }
    operations.push(entry);
  }
  return operations;
}

class RequestLog {
  constructor(file) {
    this.file = file;
  }

  /**
   * `auth` is null or {scheme, valid, user}; `body` the parsed JSON body (or null); `document` the
   * parsed GraphQL document (or null); `parseError` a message or null.
   */
  write({ auth, body, document, parseError }) {
    if (!this.file) return;
    const entry = {
      auth: auth ? { scheme: auth.scheme, valid: auth.valid, userPk: auth.user ? auth.user.id : null } : null,
      body: body && typeof body === 'object' && !Array.isArray(body) ? Object.keys(body) : null,
      operations: document ? describeOperations(document) : [],
      parseError: parseError || null,
    };
    fs.appendFileSync(this.file, `${JSON.stringify(entry)}\n`);
  }
}

module.exports = { RequestLog, describeOperations };
